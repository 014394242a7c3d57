// The sample form on a display, photographed:
//
//   vcl_sample --out DIR    writes DIR/form.png, DIR/settings.png (the modal
//                           dialog, from a timer inside its loop), then DIR/ready
//
// The display test runs it under Xvfb; it also runs headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/tests/sample_form.h"
#include "platform/vcl/timer.h"
#include "platform/win/windows.h"

namespace {

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "vcl_sample: %s failed\n", what);
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "vcl_sample");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  {
    vcl::TApplication app;
    app.Title = "Sample";
    auto* form = new vcl_sample::TSampleForm(&app);
    form->FinishLoading();
    form->Show();
    form->Track->SetPosition(85);
    form->TargetEdit->SetText("42.5");
    form->OnTop->SetChecked(true);
    Settle();
    Check(present::Screenshot(form->Handle(), out / "form.png"), "the form's screenshot");

    vcl::TTimer photo(&app);
    photo.SetInterval(300);
    photo.SetOnTimer([&](vcl::TObject*) {
      photo.SetEnabled(false);
      form->Dialog->Grid->SetChecked(true);
      Settle();
      Check(present::Screenshot(form->Dialog->Handle(), out / "settings.png"), "the dialog's screenshot");
      form->Dialog->ModalResult = vcl::mrOk;
    });
    form->ShowSettings();
    Check(form->PaletteChoice == 0, "the dialog's answer");
    delete form;
    present_test::Drain();
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
