// morvane: the measurement application. Installs the one set of Morvane's
// neighbours and the program's resources, starts the presenter (real windows
// on the user's display) and runs the entry routine.
//
//   morvane [/HeliVex #serial]
//
// Without a display it says so and ends with 2; WIN_LAYER_PRESENTER=headless
// runs it without one on purpose (tests).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "morvane/shell/owl_main.h"
#include "morvane/program/program_setup.h"
#include "platform/present/presenter.h"

namespace {

bool HeadlessAsked() {
  const char* choice = std::getenv("WIN_LAYER_PRESENTER");
  return choice && std::strcmp(choice, "headless") == 0;
}

#if defined(__SANITIZE_ADDRESS__)
// SDL unloads the X libraries it loaded when it quits; LeakSanitizer then
// cannot name their leftovers for its suppressions. Loaded here for good.
void KeepDisplayLibraries() {
  for (const char* name : {"libX11.so.6", "libX11-xcb.so.1", "libxcb.so.1", "libXext.so.6", "libXcursor.so.1",
                           "libXi.so.6", "libXfixes.so.3", "libXrandr.so.2", "libXss.so.1", "libxkbcommon.so.0"}) {
    dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
}
#else
void KeepDisplayLibraries() {}
#endif

}  // namespace

int main(int argc, char** argv) {
  KeepDisplayLibraries();
  const present::PresenterKind kind = present::KindFromEnvironment();
  if (kind == present::PresenterKind::kHeadless && !HeadlessAsked()) {
    std::fprintf(stderr, "morvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); nothing to show.\n");
    return 2;
  }
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(kind);
  if (presenter->kind() != kind) {
    std::fprintf(stderr, "morvane: the display cannot be opened; nothing to show.\n");
    return 2;
  }

  morvane::program::RegisterProgram();
  morvane::InstallNeighbours(morvane::program::ProgramNeighbours());

  const int result = OwlMain(argc, argv);
  presenter.reset();
  return result;
}
