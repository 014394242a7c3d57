// The load status window on a display, photographed:
//
//   capture_load_status_picture --out DIR   writes DIR/load_status.png (a
//                                           load halfway) and then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "components/capture/load_status/load_status.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"

int main(int argc, char** argv) {
  const std::filesystem::path out = present_test::StartPhotographing(argc, argv, "capture_load_status_picture");
  if (out.empty()) return 2;
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::KindFromEnvironment());
  bool ok = true;
  {
    vcl::TApplication app;
    {
      components::capture::TLoadStatus status(nullptr);
      status.SetCaption("Loading /home/bench/runs/focus-scan.dat");
      status.ProgressBar->SetPosition(60);
      status.Update();
      present_test::Settle(presenter->kind() == present::PresenterKind::kSdl);
      ok = present::Screenshot(status.Handle(), out / "load_status.png");
      if (!ok) std::fprintf(stderr, "capture_load_status_picture: the screenshot failed\n");
    }
    present_test::Drain();
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return ok ? 0 : 1;
}
