// The splash window as the start sequence shows it, photographed on a real
// display (it is gone too soon to catch in the running program).
//
//   splash_display --out DIR   writes DIR/splash.png, then DIR/ready
#include "morvane/shell/resources.h"
#include "morvane/shell/startup_window.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/paint.h"
#include "testing/picture_program.h"

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "splash_display")) return 2;
  morvane::shell::RegisterProgramResources({});
  {
    TStartup splash;
    splash.Create();
    UpdateWindow(splash.GetHandle());
    pictures.Photograph(splash.GetHandle(), "splash.png", "the screenshot");
    splash.Destroy();
    present_test::Drain();
  }
  return pictures.Finish();
}
