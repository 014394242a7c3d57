// capture-host: a host program of the capture and display libraries. Its
// form captures from the frame grabber (on this system the simulated
// bench's), shows each frame in 2-D or 3-D with its results, and saves and
// loads frame data files. The camera is the program folder's
// "bench-camera.cam", or the camera file named as the only argument.
//
// Without a display it says so and ends with 2; WIN_LAYER_PRESENTER=headless
// runs it without one on purpose.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "components/capture/driver/capture_strings.h"
#include "components/capture/host/host_form.h"
#include "platform/present/presenter.h"
#include "platform/vcl/application.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/string_resource.h"

namespace {

bool HeadlessAsked() {
  const char* choice = std::getenv("WIN_LAYER_PRESENTER");
  return choice && std::strcmp(choice, "headless") == 0;
}

int RunHost(const std::string& camera_file) {
  winlayer::RegisterStringTable(nullptr, components::capture::kCaptureStrings);
  vcl::TApplication app;
  app.Title = "Capture host";
  auto* form = new components::capture_host::TCaptureHostForm(&app, camera_file);
  form->Show();
  app.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: capture-host [CAMERA-FILE]\n");
    return 2;
  }
  const present::PresenterKind kind = present::KindFromEnvironment();
  if (kind == present::PresenterKind::kHeadless && !HeadlessAsked()) {
    std::fprintf(stderr, "capture-host: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); nothing to show.\n");
    return 2;
  }
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(kind);
  if (presenter->kind() != kind) {
    std::fprintf(stderr, "capture-host: the display cannot be opened; nothing to show.\n");
    return 2;
  }
  const std::string camera = argc == 2 ? argv[1] : (winlayer::ProgramDir() / "bench-camera.cam").string();
  const int result = RunHost(camera);
  presenter.reset();
  return result;
}
