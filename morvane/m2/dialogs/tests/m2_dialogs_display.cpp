// The M2 settings dialog, its advanced dialog and the run-choice question,
// photographed.
//
//   m2_dialogs_display --out DIR   writes DIR/m2_setup.png, DIR/m2_advanced.png,
//                                  DIR/run_choice.png, DIR/run_choice_continue.png,
//                                  then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "morvane/controls/validators.h"
#include "morvane/m2/dialogs/advanced.h"
#include "morvane/m2/dialogs/m2_dialog.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/dialog_photographs.h"

// Each dialog is built over one filled-in configuration, photographed, and destroyed before the
// next one is built. An exit code of 2 means the photographs could not be started; otherwise the
// code comes from Finish. The registrations come first because the dialogs below are built from
// what they register.
int main(int argc, char** argv) {
  morvane_test::DialogPhotographs shots(argc, argv, "m2_dialogs_display");
  if (!shots.Started()) return 2;
  winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
  RegisterM2Dialogs();
  RegisterRunChoiceDialog();
  {
    TApplication app("");
    morvane_test::ConfigBench bench;
    auto config = bench.Make();
    testing_kit::FakeM2Toolbar toolbar;
    toolbar.motor_type = 1;
    config->SetM2Toolbar(&toolbar);
    M2Struct m2 = config->GetM2();
    std::snprintf(m2.LaserModel, sizeof m2.LaserModel, "HeNe 632");
    std::snprintf(m2.SerialNumber, sizeof m2.SerialNumber, "A-10442");
    std::snprintf(m2.Comment, sizeof m2.Comment, "after the collimator");
    m2.WaveLength = 632.8;
    m2.FocalLength = 15000;
    m2.ZStart = 5000;
    m2.ZStop = 40000;
    m2.ZStep = 1000;
    m2.ZFix = 40000;
    m2.ZLens = 5000;
    m2.ZCam = 500;
    m2.ZCal = 45500;
    m2.StepRate = 1000;
    m2.NumberOfRuns = 4;
    m2.Statistics = true;
    m2.AfterLens = true;
    // m2 is a local copy, so the setup dialog, which is given just the configuration, sees these
    // values through this call. The advanced dialog is handed the copy as well.
    config->SetM2(m2);
    {
      M2Dialog dialog(nullptr, config.get());
      shots.Photograph(dialog, "m2_setup.png");
    }
    {
      M2Advanced dialog(nullptr, config.get(), &m2);
      shots.Photograph(dialog, "m2_advanced.png");
    }
    {
      // Mask 5 is 1 + 4: Retry and Abort.
      TRSAE ask(nullptr, "The beam is too dim at this position. Retry with less attenuation, or abort the run?", 5);
      shots.Photograph(ask, "run_choice.png");
    }
    {
      TRSAE ask(nullptr, "The table was stopped in the middle of the run.", 0x8c);
      shots.Photograph(ask, "run_choice_continue.png");
    }
    // The toolbar is declared after the configuration and so destroyed before it; without this
    // reset the configuration would hold a dangling pointer while it is torn down.
    config->SetM2Toolbar(nullptr);
  }
  return shots.Finish();
}
