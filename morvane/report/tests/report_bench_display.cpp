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
#include <memory>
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
#include "morvane/shell/owl_main.h"
#include "morvane/shell/program/program_setup.h"
#include "platform/gdi/printer_dc.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/button.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "testing/morvane/bench_process.h"

namespace {

constexpr int kFramesToCapture = 10;
constexpr DWORD kBoundMs = 90000;  // the whole run, at most

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "report_bench_display: %s failed\n", what.c_str());
    failed = true;
  }
}

// The program's MDI client, counting the frames displayed.
class CountingClient : public ZEVPCMDIClient {
 public:
  using ZEVPCMDIClient::ZEVPCMDIClient;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == morvane::kDisplayDone) ++displayed;
    return ZEVPCMDIClient::WindowProc(msg, wParam, lParam);
  }
  int displayed = 0;
};

CountingClient* client = nullptr;
int phase = 0;
DWORD started = 0;
int seen_at_start = 0;

// The beam's power that puts the peak of the smallest spot along the table at
// three quarters of the camera's 8-bit range, through the program's default
// capture and the filters the bar starts the wheels at.
double PlannedPower() {
  sim::BenchSettings bench;
  bench.beam.power = 1.0;
  M2Struct m2 = morvane::DefaultM2Struct();
  morvane::m2::BuildNDList(m2);
  double brightest = 0;
  for (double z = bench.table.near_limit_mm; z <= bench.table.far_limit_mm; z += 1.0)
    brightest = std::max(brightest, sim::SpotAt(bench.beam, bench.camera.pixel_pitch_um, z).peak);
  const CaptureStruct capture = morvane::DefaultCaptureStruct();
  const double exposure = bench.camera.shutter[capture.CameraShutter[0] & 7] * std::max(1, capture.Integration);
  const double gain = 1.0 + 3.0 * (capture.CameraGain[0] - bench.board.gain1) / (bench.board.gain4 - bench.board.gain1);
  return 0.75 * 255 / (brightest * exposure * gain * morvane::m2::SelectedND(m2).Transmission);
}

// The bar's motors are made and started (the wheels stand at their filters)
// and "S&tart!" is enabled.
bool MotorsReady(TConfig& config, TWindow& frame) {
  auto* bar = dynamic_cast<TM2Toolbar*>(config.GetM2Toolbar());
  if (!bar || !bar->isMotorXCalibrated() || !bar->isMotorYCalibrated() || bar->WaitY || bar->GetWaitMove() ||
      config.GetInitMotor()) {
    return false;
  }
  const HMENU menu = GetMenu(frame.GetHandle());
  return menu && !(GetMenuState(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND) & MF_GRAYED);
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

void Click(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool Printed() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(out / "pdf", error))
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
  if (phase < 6 && GetTickCount() - started > kBoundMs) {
    Check(false, "the run within its bound (phase " + std::to_string(phase) + ")");
    phase = 6;
  }
  switch (phase) {
    case 0: {  // the program is up: "S&tart!"
      if (!frame || !frame->IsWindowVisible() || !client || !client->GetConfig() ||
          FindWindow(kStartupClassName, nullptr) || !MotorsReady(*client->GetConfig(), *frame)) {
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
      Settle();
      Check(present::Screenshot(dialog, out / "print_dialog.png"), "the print dialog's screenshot");
      Click(dialog, kPrintResults);
      Click(dialog, kPrintBeamImage);
      Click(dialog, kPrintCurrentOnly);
      Settle();
      Check(present::Screenshot(dialog, out / "print_dialog_ticked.png"), "the ticked print dialog's screenshot");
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
      Settle();
      Check(present::Screenshot(about, out / "about.png"), "the about box's screenshot");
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
  out = present_test::StartPhotographing(argc, argv, "report_bench_display");
  if (out.empty()) return 2;
  ::setenv("WIN_LAYER_PROGRAM_DIR", MORVANE_PROGRAM_DIR, 1);
  testing_kit::SetMorvaneFastStart();
  // A beam whose peak stays inside the camera's range, the dark level the
  // baseline calibration would take off and no read noise.
  const std::string settings = "[Beam]\nPower=" + std::to_string(PlannedPower()) +
                               "\n[Camera]\nReadNoise=0\nBlackZero=256\n" + testing_kit::kFastMotors;
  std::ofstream(out / "beam-sim.ini") << settings;
  std::optional<testing_kit::Process> bench =
      testing_kit::StartBenchProcess(MORVANE_PROGRAM_DIR, out / "beam-sim.ini", out / "bench.log");
  if (!bench) {
    std::fprintf(stderr, "report_bench_display: the bench did not start\n");
    return 1;
  }
  // The printer: the PDF printer, writing into DIR/pdf.
  std::filesystem::create_directories(out / "pdf");
  Check(gdi::SetPdfPrinterFolder(out / "pdf"), "choosing the PDF printer's folder");
  WriteProfileString("windows", "device", "PDF,pdf,FILE:");
  presenter = present::StartPresenter(present::KindFromEnvironment());
  morvane::program::RegisterProgram();
  morvane::Neighbours neighbours = morvane::program::ProgramNeighbours();
  neighbours.make_mdi_client = [](TModule* module) {
    client = new CountingClient(module);
    return client;
  };
  // A plain capture for "S&tart!", not an M2 run.
  neighbours.make_capture = nullptr;
  morvane::InstallNeighbours(std::move(neighbours));
  started = GetTickCount();
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, Step);
  char name[] = "morvane";
  char* args[] = {name, nullptr};
  const int result = OwlMain(1, args);
  KillTimer(nullptr, timer);
  Check(result == 0, "the program's exit status");
  Check(phase == 7, "the whole run");
  Check(Printed(), "the printed page");
  morvane::InstallNeighbours({});
  bench.reset();
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
