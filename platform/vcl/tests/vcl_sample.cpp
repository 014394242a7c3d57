// The sample form on a display, photographed:
//
//   vcl_sample --out DIR    writes DIR/form.png, DIR/settings.png (the modal
//                           dialog, from a timer inside its loop), then DIR/ready
//
// The display test runs it under Xvfb; it also runs headless.
#include <filesystem>

#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/tests/sample_form.h"
#include "platform/vcl/timer.h"
#include "platform/win/windows.h"
#include "testing/picture_program.h"

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "vcl_sample")) return 2;
  {
    vcl::TApplication app;
    app.Title = "Sample";
    auto* form = new vcl_sample::TSampleForm(&app);
    form->FinishLoading();
    form->Show();
    form->Track->SetPosition(85);
    form->TargetEdit->SetText("42.5");
    form->OnTop->SetChecked(true);
    pictures.Photograph(form->Handle(), "form.png", "the form's screenshot");

    vcl::TTimer photo(&app);
    photo.SetInterval(300);
    photo.SetOnTimer([&](vcl::TObject*) {
      photo.SetEnabled(false);
      form->Dialog->Grid->SetChecked(true);
      pictures.Photograph(form->Dialog->Handle(), "settings.png", "the dialog's screenshot");
      form->Dialog->ModalResult = vcl::mrOk;
    });
    form->ShowSettings();
    pictures.Check(form->PaletteChoice == 0, "the dialog's answer");
    delete form;
    present_test::Drain();
  }
  return pictures.Finish();
}
