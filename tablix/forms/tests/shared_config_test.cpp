// Tablix and Morvane share the configuration file: the table calibration and
// the wheel densities Tablix saves into Morvane's file are what Morvane's
// advanced M² dialog shows once Morvane reads that file; Morvane's own keys
// stay.
#include <cstring>

#include <gtest/gtest.h>

#include "morvane/m2/dialogs/advanced.h"
#include "platform/vcl/application.h"
#include "tablix/forms/setup_form.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

using SharedConfig = morvane_test::ConfigTest;

TEST_F(SharedConfig, ATableCalibrationSavedByTablixIsWhatMorvaneShows) {
  const std::string file = (folder_ / "zevm2.cfg").string();
  WriteFile("zevm2.cfg", "[Misc]\r\nYorl=0\r\n\r\n[M\xB2]\r\nStepRate=1000\r\nZFix=100\r\n");
  {
    vcl::TApplication app;
    tablix::TSetupForm tablix(nullptr);
    tablix.SZFix->SetValue(700);
    tablix.SZLens->SetValue(50);
    tablix.SZCam->SetValue(5);
    tablix.SStepsIndex->SetValue(30);
    tablix.SHomeOffset->SetValue(40);
    tablix.SWheelA[3]->SetValue(0.25);
    tablix.SWheelB[7]->SetValue(1.75);
    tablix.SaveSettings(file);
  }

  std::unique_ptr<morvane_test::TestConfig> config = MakeConfig();
  ASSERT_TRUE(config->RestoreConfig(file.c_str()));
  M2Struct m2 = config->GetM2();
  EXPECT_EQ(+m2.ZFix, 35000);
  EXPECT_EQ(+m2.StepRate, 1000);  // Morvane's own key kept

  RegisterM2Dialogs();
  testing_kit::ScriptedDialogs dialogs;
  testing_kit::ScriptedMessageBoxes boxes;
  dialogs.Answer(IDCANCEL, {});
  M2Advanced dialog(nullptr, config.get(), &m2);
  dialog.Execute();
  const auto shown = dialogs.shown();
  ASSERT_EQ(shown.size(), 1u);
  const auto& in = shown[0].texts_in;
  EXPECT_EQ(in.at(17102), "700.00");  // Z fixture
  EXPECT_EQ(in.at(17104), "50.00");   // Z lens
  EXPECT_EQ(in.at(17106), "5.00");    // Z camera
  EXPECT_EQ(in.at(17111), "50");      // steps per mm
  EXPECT_EQ(in.at(17123), "0.25");    // wheel A slot 3
  EXPECT_EQ(in.at(17147), "1.75");    // wheel B slot 7
  EXPECT_EQ(in.at(17113), "1000");    // Morvane's step rate
  EXPECT_EQ(in.at(17115), "30");      // steps per slot
  EXPECT_EQ(in.at(17117), "40");      // home offset
}

}  // namespace
