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

#include "morvane/config/neighbours.h"
#include "morvane/lib/controls/install.h"
#include "morvane/m2/dialogs/install.h"
#include "morvane/m2/toolbar/glyphs.h"
#include "morvane/m2/toolbar/install.h"
#include "morvane/lib/controls/validators.h"
#include "morvane/driver/install.h"
#include "morvane/results/install.h"
#include "morvane/results/result_rows.h"
#include "morvane/results/results_window.h"
#include "morvane/results/units.h"
#include "morvane/shell/owl_main.h"
#include "morvane/shell/program/stand_in_client.h"
#include "morvane/shell/resources.h"
#include "morvane/status/install.h"
#include "morvane/status/status_bar.h"
#include "platform/owl/window.h"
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

  morvane::shell::RegisterProgramResources({morvane::kUnitStrings, morvane::kResultStrings, morvane::kStatusBarStrings,
                                            morvane::ValidatorStrings(), morvane::m2_toolbar::kToolbarStrings});
  morvane::RegisterResultsMenu();

  morvane::Neighbours neighbours;
  neighbours.make_units = morvane::results::TUnitsMaker();
  neighbours.make_status_op = morvane::status::TStatusOpMaker();
  neighbours.make_vxd_call = morvane::driver::TVxDCallMaker();
  neighbours.main_window_handle = [](TWindow* window) { return window ? window->GetHandle() : nullptr; };
  neighbours.window_handle = [](TWindow* window) { return window ? window->GetHandle() : nullptr; };
  neighbours.make_dialog = morvane::m2_dialogs::TM2DialogMaker(morvane::controls::TAppendOverDialogMaker());
  neighbours.make_mdi_client = [](TModule* module) { return new StandInClient(module); };
  neighbours.make_m2_toolbar = morvane::m2_toolbar::TM2ToolbarMaker();
  morvane::InstallNeighbours(std::move(neighbours));

  const int result = OwlMain(argc, argv);
  presenter.reset();
  return result;
}
