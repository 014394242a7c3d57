// The load status window on a display, photographed:
//
//   capture_load_status_picture --out DIR   writes DIR/load_status.png (a
//                                           load halfway) and then DIR/ready
#include "components/capture/load_status/load_status.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "testing/picture_program.h"

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "capture_load_status_picture")) return 2;
  {
    vcl::TApplication app;
    {
      components::capture::TLoadStatus status(nullptr);
      status.SetCaption("Loading /home/bench/runs/focus-scan.dat");
      status.ProgressBar->SetPosition(60);
      status.Update();
      pictures.Photograph(status.Handle(), "load_status.png", "the screenshot");
    }
    present_test::Drain();
  }
  return pictures.Finish();
}
