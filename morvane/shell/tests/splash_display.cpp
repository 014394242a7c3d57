// The splash window as the start sequence shows it, photographed on a real
// display (it is gone too soon to catch in the running program).
//
//   splash_display --out DIR   writes DIR/splash.png, then DIR/ready
#include <fstream>
#include <memory>

#include "morvane/shell/resources.h"
#include "morvane/shell/startup_window.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/paint.h"

int main(int argc, char** argv) {
  const std::filesystem::path out = present_test::StartPhotographing(argc, argv, "splash_display");
  if (out.empty()) return 2;
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::KindFromEnvironment());
  morvane::shell::RegisterProgramResources({});
  bool shot = false;
  {
    TStartup splash;
    splash.Create();
    UpdateWindow(splash.GetHandle());
    present_test::Settle(presenter->kind() == present::PresenterKind::kSdl);
    shot = present::Screenshot(splash.GetHandle(), out / "splash.png");
    splash.Destroy();
    present_test::Drain();
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return shot ? 0 : 1;
}
