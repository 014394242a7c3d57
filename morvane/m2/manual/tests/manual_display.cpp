// The position dialog of the manual M2 run, photographed: without lamps (as
// it opens) and with two lamps lit, and with all four.
//
//   manual_display --out DIR   writes DIR/manual_dialog.png,
//                              DIR/manual_dialog_lamps.png,
//                              DIR/manual_dialog_all_lamps.png, then DIR/ready
#include <filesystem>
#include <memory>

#include "morvane/controls/validators.h"
#include "morvane/m2/manual/manual_dialog.h"
#include "morvane/m2/manual/manual_plan.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/picture_program.h"

namespace {

// A configuration object of the test kit in a folder of its own.
class Bench : public morvane_test::ConfigTest {
 public:
  // The test base class leaves TestBody pure virtual; this empty body lets main create a Bench
  // without the test runner.
  void TestBody() override {}
  std::unique_ptr<morvane_test::TestConfig> Make() { return MakeConfig(); }
};

// The space after \xB2 ends the hex escape. A letter from a to f directly behind it would be read
// as another digit.
constexpr char kInstructions[] =
    "Step 1.  Position the camera at the suggested location \n               or position the camera and enter the "
    "camera location.\nStep 2.  Adjust the brightness of the beam on the camera detector.\nStep 3.  Block the "
    "beam.\nStep 4.  Press Continue.\n\nPress Skip to display the next z location.\nPress Abort to abort the "
    "run.\nPress End to end the run and attempt M\xB2 computation.";

}  // namespace

// Returns 2 when the arguments or the start are refused, otherwise the result Finish gives for the
// checks made on the way.
int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "manual_display")) return 2;
  winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
  RegisterManualDialog();
  {
    // The application object comes before the dialog. The enclosing block destroys dialog,
    // configuration and application before Finish is called.
    TApplication app("");
    Bench bench;
    auto config = bench.Make();
    M2Struct m2 = config->GetM2();
    m2.StepsMM = 100;
    config->SetM2(m2);
    // Shown as 12.34 at 100 steps per millimetre. The dialog gets the address of this variable, so
    // it is declared first and outlives it.
    int steps = 1234;
    TManualDialog dialog(nullptr, config.get(), kInstructions, &steps);
    // Create instead of Execute: the dialog is not modal, so main keeps control and can change
    // lamps between pictures.
    pictures.Check(dialog.Create(), "the dialog");
    dialog.ShowWindow(SW_SHOW);
    pictures.Photograph(dialog.GetHandle(), "manual_dialog.png");
    using namespace morvane::m2;
    const struct {
      int lamps;
      const char* name;
    } kPictures[] = {{kLampTooBright | kLampMisaligned, "manual_dialog_lamps.png"},
                     {kLampTooDim | kLampTooBright | kLampMisaligned | kLampTooBig, "manual_dialog_all_lamps.png"}};
    for (const auto& p : kPictures) {
      dialog.SendMessage(kManualIndicators, kManualIndicators, p.lamps);
      // Settling comes between the lamp change and the screenshot because a changed control is
      // usually repainted by a later message.
      pictures.Settle();
      pictures.Check(present::Screenshot(dialog.GetHandle(), pictures.Out() / p.name), p.name);
    }
    // The window is destroyed and the remaining events drained while the configuration still
    // exists.
    dialog.Destroy(IDCANCEL);
    present_test::Drain();
  }
  return pictures.Finish();
}
