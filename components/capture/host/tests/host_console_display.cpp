// The capture host in the capture component's camera-console mode,
// photographed: the console (the bench's camera console, served from this
// process) is found through the registry's path, the host's form captures
// its 124 x 124 frames live and shows them in 2-D and in 3-D with their
// results; once the console mode ends, a start finds no frame grabber.
//
//   capture_host_console_display --out DIR   writes DIR/console-2d.png,
//                                            DIR/console-3d.png,
//                                            DIR/console-ended.png, then DIR/ready;
//                                            ends with 1 when a check failed
#include <filesystem>
#include <memory>
#include <string>

#include "components/capture/host/tests/host_pictures.h"
#include "platform/win/shell.h"
#include "platform/win/windows.h"
#include "sim/camera_console.h"
#include "components/shared/registry/reg_util.h"

namespace {

using components::capture_host::TCaptureHostForm;

constexpr unsigned kBoundMs = 60000;  // the whole run, at most

}  // namespace

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!host_pictures::Begin(pictures, argc, argv, "capture_host_console_display")) return 2;
  {
    // The console is installed; starting it finds it already running.
    components::shared::TRegUtil reg(nullptr);
    reg.SetRootKey(components::shared::hkHKEY_LOCAL_MACHINE);
    reg.BaseKey = "Software\\Quorveld\\Helivex3";
    reg.WriteString("HeliVexControl", "C:\\Program Files\\Helivex3\\HeliVexControl.exe");
    winlayer::ScopedShellHandler shell([](const winlayer::ShellRequest&) { return true; });
    sim::BenchSettings settings;
    std::unique_ptr<sim::CameraConsole> console =
        sim::CameraConsole::Start(settings, {.tab = 1, .serial = 1234, .closed = {}, .serial_list = {}, .said = {}},
                                  sim::FrameClock::Mode::kTimer);
    pictures.Check(console != nullptr, "the console's start");
    if (console) {
      vcl::TApplication app;
      app.Title = "Capture host";
      auto* form = new TCaptureHostForm(&app, "");
      form->Capture->SetHelivexIII(true);
      pictures.Check(!form->Capture->GetOffline(), "the console connected");
      const unsigned started = GetTickCount();
      int phase = 0, mark = 0;
      host_pictures::Run(app, *form, [&] {
        pictures.Bound(phase, 4, started, kBoundMs);
        switch (phase) {
          case 0:
            form->StartLive();
            pictures.Check(form->Live(), "starting the live capture");
            phase = 1;
            break;
          case 1:
            if (form->FramesShown() < 3) break;
            pictures.Photograph(form->Handle(), "console-2d.png");
            pictures.Check(form->HostFrame() && form->HostFrame()->GetHeader()->Width == 124, "a 124-pixel frame");
            pictures.Check(form->HostFrame() && form->HostFrame()->GetHeader()->PixelBits == -14,
                           "the console's depth");
            form->ShowView(true);
            mark = form->FramesShown();
            phase = 2;
            break;
          case 2:
            if (form->FramesShown() < mark + 2) break;
            pictures.Photograph(form->Handle(), "console-3d.png");
            form->StopLive();
            phase = 3;
            break;
          case 3:
            // The console mode ended: a start finds no frame grabber, and
            // the status bar says why.
            form->Capture->SetHelivexIII(false);
            form->StartLive();
            phase = 4;
            break;
          case 4:
            pictures.Photograph(form->Handle(), "console-ended.png");
            pictures.Check(form->StatusLabel->Text().rfind("No frame grabber: ", 0) == 0, "the status without a board");
            pictures.Check(form->StatusLabel->Left() + form->StatusLabel->Width() <= form->StatusBar->Width(),
                           "the status within its bar");
            form->Close();
            phase = 5;
            break;
          default:
            break;
        }
      });
    }
  }
  return pictures.Finish();
}
