// The sample form on a display, photographed:
//
//   vcl_sample --out DIR    writes DIR/form.png, DIR/settings.png (the modal
//                           dialog, from a timer inside its loop, after a
//                           second line typed into its notes), then DIR/ready
//
// The display test runs it under Xvfb; it also runs headless.
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/tests/sample_form.h"
#include "platform/vcl/timer.h"
#include "platform/win/windows.h"
#include "testing/picture_program.h"

namespace {

// Keys pressed and released, each with a modifier held (0: none).
void TypeKeys(std::initializer_list<std::pair<BYTE, BYTE>> keys) {
  for (const auto& [key, modifier] : keys) {
    if (modifier) keybd_event(modifier, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    if (modifier) keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
  }
}

}  // namespace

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

    // First a second line typed into the notes (Enter there is a new line,
    // not OK), then the picture.
    vcl::TTimer photo(&app);
    photo.SetInterval(300);
    int tick = 0;
    photo.SetOnTimer([&](vcl::TObject*) {
      if (++tick == 1) {
        form->Dialog->Notes->SetFocus();
        TypeKeys({{VK_END, VK_CONTROL}, {VK_RETURN, 0}, {'W', VK_SHIFT}, {'A', 0}, {'I', 0}, {'S', 0}, {'T', 0}});
        return;
      }
      photo.SetEnabled(false);
      form->Dialog->Grid->SetChecked(true);
      pictures.Check(form->Dialog->Notes->Text() == "Beam of the bench's laser\r\nWaist", "the typed second line");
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
