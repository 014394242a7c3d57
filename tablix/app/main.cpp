// tablix: the table and filter-wheel utility. Starts the presenter (real
// windows on the user's display), makes the main form (which finds the motor
// controller), the splash and the settings form (which finds the settings
// file), and runs the message loop. Takes no arguments.
//
// Without a display it says so and ends with 2; WIN_LAYER_PRESENTER=headless
// runs it without one on purpose (tests).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/present/presenter.h"
#include "platform/vcl/application.h"
#include "tablix/forms/main_form.h"
#include "tablix/forms/setup_form.h"

namespace {

bool HeadlessAsked() {
  const char* choice = std::getenv("WIN_LAYER_PRESENTER");
  return choice && std::strcmp(choice, "headless") == 0;
}

int RunTablix() {
  vcl::TApplication app;
  app.Title = "M2+ZEV";
  auto* main_form = new tablix::TMainForm(&app);
  if (!main_form->Found()) return 1;
  auto* home = new tablix::THomeForm(&app);
  auto* setup = new tablix::TSetupForm(&app);
  if (!setup->FindSettings()) return 1;
  main_form->SetForms(home, setup);
  // Run shows the main form, which starts the stages: once.
  if (!app.Terminated()) app.Run();
  return 0;
}

}  // namespace

int main() {
  const present::PresenterKind kind = present::KindFromEnvironment();
  if (kind == present::PresenterKind::kHeadless && !HeadlessAsked()) {
    std::fprintf(stderr, "tablix: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); nothing to show.\n");
    return 2;
  }
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(kind);
  if (presenter->kind() != kind) {
    std::fprintf(stderr, "tablix: the display cannot be opened; nothing to show.\n");
    return 2;
  }
  const int result = RunTablix();
  presenter.reset();
  return result;
}
