// The capture host in the capture component's camera-console mode,
// photographed: the console (the bench's camera console, served from this
// process) is found through the registry's path, the host's form captures
// its 124 x 124 frames live and shows them in 2-D and in 3-D with their
// results.
//
//   capture_host_console_display --out DIR   writes DIR/console-2d.png,
//                                            DIR/console-3d.png, then DIR/ready;
//                                            ends with 1 when a check failed
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "components/capture/driver/capture_strings.h"
#include "components/capture/host/host_form.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/timer.h"
#include "platform/win/shell.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "sim/camera_console.h"
#include "tablix/registry/reg_util.h"
#include "testing/picture_program.h"

namespace {

using components::capture_host::TCaptureHostForm;

constexpr unsigned kBoundMs = 60000;  // the whole run, at most

testing_kit::PictureProgram pictures;

void Photograph(TCaptureHostForm& form, const char* name) { pictures.Photograph(form.Handle(), name); }

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.ReadOut(argc, argv, "capture_host_console_display")) return 2;
  setenv("WIN_LAYER_PROGRAM_DIR", HOST_PROGRAM_DIR, 0);  // the palettes
  pictures.StartPresenter();
  winlayer::RegisterStringTable(nullptr, components::capture::kCaptureStrings);
  {
    // The console is installed; starting it finds it already running.
    tablix::TRegUtil reg(nullptr);
    reg.SetRootKey(tablix::hkHKEY_LOCAL_MACHINE);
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
      bool busy = false;
      vcl::TTimer timer(nullptr);
      timer.SetInterval(50);
      timer.SetOnTimer([&](vcl::TObject*) {
        if (busy) return;  // settling pumps messages, this timer's among them
        busy = true;
        pictures.Bound(phase, 3, started, kBoundMs);
        switch (phase) {
          case 0:
            form->StartLive();
            pictures.Check(form->Live(), "starting the live capture");
            phase = 1;
            break;
          case 1:
            if (form->FramesShown() < 3) break;
            Photograph(*form, "console-2d.png");
            pictures.Check(form->HostFrame() && form->HostFrame()->GetHeader()->Width == 124, "a 124-pixel frame");
            pictures.Check(form->HostFrame() && form->HostFrame()->GetHeader()->PixelBits == -14,
                           "the console's depth");
            form->ShowView(true);
            mark = form->FramesShown();
            phase = 2;
            break;
          case 2:
            if (form->FramesShown() < mark + 2) break;
            Photograph(*form, "console-3d.png");
            form->StopLive();
            phase = 3;
            break;
          case 3:
            form->Capture->SetHelivexIII(false);
            form->Close();
            phase = 4;
            break;
          default:
            break;
        }
        busy = false;
      });
      timer.SetEnabled(true);
      form->Show();
      app.Run();
      timer.SetEnabled(false);
      app.DestroyComponents();
      present_test::Drain();
    }
  }
  return pictures.Finish();
}
