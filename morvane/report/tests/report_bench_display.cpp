// Morvane on the simulated bench prints a report, as a user does it: the
// program's own set-up and entry routine beside a beam-sim of its own, under
// the test's X server. It captures a few frames with "S&tart!", stops, and
// opens File > Print... (posted: the menu item waits for an M2 fit, which a
// plain capture does not make); in the print dialog it ticks "Results",
// "Beam Image(s)" and "Current Frame Only" and presses OK, so the page goes
// to the PDF printer's folder. Then it opens Help > About.
//
//   report_bench_display --out DIR   writes DIR/print_dialog.png, DIR/print_dialog_ticked.png,
//                                    DIR/about.png, the page DIR/pdf/Frame N.pdf, then DIR/ready;
//                                    ends with 1 when a check failed
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "morvane/capture/capture.h"
#include "morvane/client/mdi_client.h"
#include "morvane/config/config.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_m2.h"
#include "morvane/report/print_dialog.h"
#include "morvane/shell/application.h"
#include "morvane/shell/main_frame.h"
#include "platform/gdi/printer_dc.h"
#include "platform/owl/application.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/button.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "testing/morvane/program_pictures.h"
#include "testing/picture_program.h"

namespace {

constexpr int kFramesToCapture = 10;
constexpr DWORD kBoundMs = 90000;  // the whole run, at most

testing_kit::PictureProgram pictures;

morvane_test::CountingClient* client = nullptr;
int phase = 0;
DWORD started = 0;
int seen_at_start = 0;

void Click(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool Printed() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(pictures.Out() / "pdf", error))
    if (entry.path().extension() == ".pdf") return true;
  return false;
}

void Step(HWND, UINT, UINT_PTR, DWORD) {
  // Settling the display pumps messages, this timer's among them.
  static bool busy = false;
  if (busy) return;
  busy = true;
  struct Done {
    int from = phase;
    ~Done() {
      busy = false;
      if (phase != from)
        std::fprintf(stderr, "report_bench_display: phase %d after %u ms\n", phase,
                     static_cast<unsigned>(GetTickCount() - started));
    }
  } done;
  TApplication* app = GetApplicationObject();
  TWindow* frame = app ? app->GetMainWindow() : nullptr;
  pictures.Bound(phase, 6, started, kBoundMs);
  switch (phase) {
    case 0: {  // the program is up: "S&tart!"
      if (!frame || !frame->IsWindowVisible() || !client || !client->GetConfig() ||
          FindWindow(kStartupClassName, nullptr) || !morvane_test::MotorsReady(*client->GetConfig(), *frame)) {
        return;
      }
      TConfig& config = *client->GetConfig();
      M2Struct m2 = config.GetM2();
      std::snprintf(m2.LaserModel, sizeof m2.LaserModel, "HeNe 632");
      std::snprintf(m2.SerialNumber, sizeof m2.SerialNumber, "A-10442");
      std::snprintf(m2.Comment, sizeof m2.Comment, "bench report");
      config.SetM2(m2);
      seen_at_start = client->displayed;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 1;
      return;
    }
    case 1:  // frames flow: stop
      if (client->displayed - seen_at_start < kFramesToCapture) return;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 2;
      return;
    case 2:  // stopped: File > Print...
      if (client->GetCapture() && client->GetCapture()->IsRunning()) return;
      frame->PostMessage(WM_COMMAND, morvane::CM_FILEPRINTDLG, 0);
      phase = 3;
      return;
    case 3: {  // the print dialog: results and beam image of the current frame, OK
      const HWND dialog = FindWindow(nullptr, "PRINT");
      if (!dialog || !IsWindowVisible(dialog)) return;
      pictures.Photograph(dialog, "print_dialog.png", "the print dialog's screenshot");
      Click(dialog, kPrintResults);
      Click(dialog, kPrintBeamImage);
      Click(dialog, kPrintCurrentOnly);
      pictures.Photograph(dialog, "print_dialog_ticked.png", "the ticked print dialog's screenshot");
      phase = 4;
      Click(dialog, IDOK);
      return;
    }
    case 4:  // the page is printed: Help > About
      if (!Printed()) return;
      frame->PostMessage(WM_COMMAND, morvane::CM_HELPABOUT, 0);
      phase = 5;
      return;
    case 5: {
      const HWND about = FindWindow(nullptr, "About Zentra");
      if (!about || !IsWindowVisible(about)) return;
      pictures.Photograph(about, "about.png", "the about box's screenshot");
      phase = 6;
      Click(about, IDOK);
      return;
    }
    case 6:
      if (frame) frame->PostMessage(WM_CLOSE, 0, 0);
      phase = 7;
      return;
    default:
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.ReadOut(argc, argv, "report_bench_display")) return 2;
  const std::filesystem::path& out = pictures.Out();
  // A beam whose peak stays inside the camera's range, the dark level the
  // baseline calibration would take off and no read noise.
  std::optional<testing_kit::Process> bench = morvane_test::StartProgramBench(
      pictures, "[Beam]\nPower=" + std::to_string(morvane_test::PlannedPower(0.75 * 255)) +
                    "\n[Camera]\nReadNoise=0\nBlackZero=256\n");
  if (!bench) return 1;
  // The printer: the PDF printer, writing into DIR/pdf.
  std::filesystem::create_directories(out / "pdf");
  pictures.Check(gdi::SetPdfPrinterFolder(out / "pdf"), "choosing the PDF printer's folder");
  pictures.StartPresenter();
  morvane_test::RunProgram(pictures, client, started, Step);
  pictures.Check(phase == 7, "the whole run");
  pictures.Check(Printed(), "the printed page");
  bench.reset();
  return pictures.Finish();
}
