// Morvane on the simulated bench, its camera window changed through the
// Options menu's camera dialog: the program's own set-up and entry routine
// beside a beam-sim of its own. It captures a few frames, stops, opens
// "&Camera..." and through "Advanced..." gives the camera a smaller window,
// captures again and compares the two frames' sizes.
//
//   camera_window_bench --out DIR   writes DIR/sizes.txt ("before W H",
//                                   "after W H", "expected W H"), then
//                                   DIR/ready; ends with 1 when a check failed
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
#include "morvane/records/messages.h"
#include "morvane/shell/main_frame.h"
#include "platform/owl/application.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/windows.h"
#include "testing/morvane/program_pictures.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/picture_program.h"

namespace {

constexpr int kFrames = 5;          // displayed frames of each run
constexpr DWORD kBoundMs = 200000;  // the whole run, at most
constexpr int kWindowWidth = 320, kWindowHeight = 240;

testing_kit::PictureProgram pictures;

morvane_test::CountingClient* client = nullptr;
std::unique_ptr<testing_kit::ScriptedDialogs> dialogs;
int phase = 0;
int seen = 0;
DWORD started = 0;
POINT before{}, after{}, expected{};

bool Ready(TWindow& frame) {
  TConfig* config = client ? client->GetConfig() : nullptr;
  if (!frame.IsWindowVisible() || !config || FindWindow(kStartupClassName, nullptr) || config->GetInitMotor() ||
      config->GetWaitMove())
    return false;
  const HMENU menu = GetMenu(frame.GetHandle());
  return menu && !(GetMenuState(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND) & MF_GRAYED);
}

bool Running() { return client->GetCapture() && client->GetCapture()->IsRunning(); }

// The size of the frame last captured, from its header.
POINT FrameSize() {
  TConfig* config = client->GetConfig();
  const ZEVHeader* header = config->GetInfo(config->GetCurrentFrame());
  return header ? header->Capture.CaptureSize : POINT{0, 0};
}

void Click(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Step(HWND, UINT, UINT_PTR, DWORD) {
  static bool busy = false;
  if (busy) return;
  struct Busy {
    Busy() { busy = true; }
    ~Busy() { busy = false; }
  } hold;
  TApplication* app = GetApplicationObject();
  TWindow* frame = app ? app->GetMainWindow() : nullptr;
  pictures.Bound(phase, 6, started, kBoundMs);
  switch (phase) {
    case 0:  // the program is up: "S&tart!"
      if (!frame || !Ready(*frame)) return;
      seen = client->displayed;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 1;
      return;
    case 1:  // frames of the first window: stop
      if (client->displayed - seen < kFrames) return;
      before = FrameSize();
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 2;
      return;
    case 2:  // stopped: the camera dialog, its advanced settings, a smaller window
      if (Running()) return;
      dialogs->Answer(IDOK, [](HWND d) { Click(d, 12082); });
      dialogs->Answer(IDOK, [](HWND d) {
        SetDlgItemText(d, 12040, std::to_string(kWindowWidth).c_str());
        SetDlgItemText(d, 12044, std::to_string(kWindowHeight).c_str());
      });
      frame->PostMessage(WM_COMMAND, morvane::CM_OPTIONSCAMERA, 0);
      phase = 3;
      return;
    case 3:  // both dialogs answered: "S&tart!" again
      if (dialogs->shown().size() < 2 || dialogs->unused_steps() != 0 || !Ready(*frame)) return;
      seen = client->displayed;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 4;
      return;
    case 4:
      if (client->displayed - seen < kFrames) return;
      after = FrameSize();
      // The new window at the camera's resolution, as the configuration reduces it.
      client->GetConfig()->CaptureWidthHeight(kWindowWidth, kWindowHeight, client->GetConfig()->GetCamera().Resolution,
                                              &expected.x, &expected.y);
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 5;
      return;
    case 5:
      if (Running()) return;
      phase = 6;
      [[fallthrough]];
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
  if (!pictures.ReadOut(argc, argv, "camera_window_bench")) return 2;
  std::optional<testing_kit::Process> bench = morvane_test::StartProgramBench(pictures, "[Camera]\nReadNoise=0\n");
  if (!bench) return 1;
  pictures.StartPresenter();
  dialogs = std::make_unique<testing_kit::ScriptedDialogs>();
  testing_kit::ScriptedMessageBoxes boxes;
  morvane_test::RunProgram(pictures, client, started, Step);
  pictures.Check(phase == 7, "the whole run");
  pictures.Check(boxes.shown().empty(), "no message box");
  bench.reset();
  std::ofstream(pictures.Out() / "sizes.txt")
      << "before " << before.x << ' ' << before.y << "\nafter " << after.x << ' ' << after.y << "\nexpected "
      << expected.x << ' ' << expected.y << '\n';
  pictures.Check(before.x > 0 && before.y > 0, "frames before the change");
  pictures.Check(after.x > 0 && after.y > 0 && (after.x != before.x || after.y != before.y), "a new frame size");
  pictures.Check(after.x == expected.x && after.y == expected.y, "the frame of the new camera window");
  dialogs.reset();
  return pictures.Finish();
}
