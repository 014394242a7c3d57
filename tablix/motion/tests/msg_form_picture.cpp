// The progress window on a display, photographed:
//
//   tablix_msg_form_picture --out DIR   writes DIR/msg_form.png (as the
//                                        search shows it, Cancel hidden),
//                                        DIR/msg_form_cancel.png (with Cancel)
//                                        and then DIR/ready
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "tablix/motion/msg_form.h"
#include "testing/picture_program.h"

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "tablix_msg_form_picture")) return 2;
  {
    vcl::TApplication app;
    app.Title = "Tablix";
    {
      tablix::TMsgForm search(nullptr);
      search.CancelButton->SetVisible(false);
      search.SetCaption("Search Vorn UsbMotor1...");
      pictures.Photograph(search.Handle(), "msg_form.png", "the search's screenshot");
    }
    {
      tablix::TMsgForm wheel(nullptr);
      wheel.SetCaption("Initializing Filter Wheel...");
      wheel.SetMsg(0, "Initializing Filter Wheel.");
      pictures.Photograph(wheel.Handle(), "msg_form_cancel.png", "the wheel's screenshot");
    }
    present_test::Drain();
  }
  return pictures.Finish();
}
