/*
 * Drives the advanced dialog through scripted answers and checks what it shows and what it writes
 * back into an M2Struct. The fixture fills the record, each test queues its dialog and message box
 * answers, and only then executes the dialog. Most tests run without a configuration; the one
 * about the translation rate needs one to supply the motor type.
 */
#include "morvane/m2/dialogs/advanced.h"

#include <gtest/gtest.h>

#include <cstring>

#include "morvane/m2/motor/motor_controller.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

class Advanced : public morvane_test::ConfigTest {
 protected:
  Advanced() {
    RegisterM2Dialogs();
    // Clears the fields the fixture does not set, so that comparisons of the whole record start
    // from known bytes.
    std::memset(&m2_, 0, sizeof m2_);
    m2_.StepsMM = 50;
    m2_.StepRate = 1000;
    m2_.StepsIndex = 25;
    m2_.HomeOffset = 40;
    m2_.ZFix = 35000;
    m2_.ZLens = 2500;
    m2_.ZCam = 250;
    // The sum of the three offsets above: 35000 + 2500 + 250.
    m2_.ZCal = 37750;
    // Densities are stored in hundredths, so position 3 holds 150 and shows as "1.50".
    for (int k = 0; k < 8; ++k) m2_.NDTable[0][k] = m2_.NDTable[1][k] = 50 * k;
  }

  // The answer is queued first because Execute returns only when the dialog has ended.
  int Run(int button, std::function<void(HWND)> act, TConfig* config = nullptr) {
    dialogs_.Answer(button, std::move(act));
    M2Advanced dialog(nullptr, config, &m2_);
    return dialog.Execute();
  }

  M2Struct m2_;
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

// 35000 steps at 50 steps/mm are 700.00 mm. Field 17147 is position 7 of the second wheel, 350
// hundredths.
TEST_F(Advanced, ShowsTheOffsetsInMillimetresAndTheWheelsInDensities) {
  Run(IDCANCEL, {});
  const auto in = dialogs_.shown().at(0).texts_in;
  EXPECT_EQ(dialogs_.shown()[0].caption, "Advanced M\xB2 Setup");
  EXPECT_EQ(in.at(17102), "700.00");
  EXPECT_EQ(in.at(17104), "50.00");
  EXPECT_EQ(in.at(17106), "5.00");
  EXPECT_EQ(in.at(17111), "50");
  EXPECT_EQ(in.at(17113), "1000");
  EXPECT_EQ(in.at(17117), "40");
  EXPECT_EQ(in.at(17123), "1.50");
  EXPECT_EQ(in.at(17147), "3.50");
}

TEST_F(Advanced, ANewCalibrationIsStoredInStepsAfterTheQuestion) {
  boxes_.Answer(IDOK);
  EXPECT_EQ(Run(IDOK,
                [](HWND d) {
                  SetDlgItemText(d, 17102, "800.00");
                  SetDlgItemText(d, 17104, "100.00");
                  SetDlgItemText(d, 17106, "10.00");
                  SetDlgItemText(d, 17120, "3.004");
                  SetDlgItemText(d, 17141, "3.006");
                }),
            IDOK);
  // 800.00 mm times 50 is 40000 steps, and ZCal becomes 40000 + 5000 + 500. The densities round to
  // the nearest hundredth: 3.004 gives 300 and 3.006 gives 301.
  EXPECT_EQ(+m2_.ZFix, 40000);
  EXPECT_EQ(+m2_.ZLens, 5000);
  EXPECT_EQ(+m2_.ZCam, 500);
  EXPECT_EQ(+m2_.ZCal, 45500);
  EXPECT_EQ(+m2_.NDTable[0][0], 300);
  EXPECT_EQ(+m2_.NDTable[1][1], 301);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "Z Calibration Changed");
  EXPECT_EQ(boxes_.shown()[0].text,
            "You have changed one or more of the Z Calibration values.\nZentra must recalibrate the table.  \n"
            "Press OK to continue.");
}

TEST_F(Advanced, CancellingTheQuestionKeepsTheDialogAndTheRecord) {
  const M2Struct before = m2_;
  boxes_.Answer(IDCANCEL);
  dialogs_.Answer(IDOK, [](HWND d) { SetDlgItemText(d, 17113, "1500"); });  // the rate asks too
  // Refusing the question returns to the dialog, so the script needs a second answer to leave it.
  dialogs_.Cancel();
  M2Advanced dialog(nullptr, nullptr, &m2_);
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &m2_, sizeof m2_), 0);
  EXPECT_EQ(boxes_.shown().size(), 1u);
}

TEST_F(Advanced, AWheelAloneClosesWithoutTheQuestion) {
  EXPECT_EQ(Run(IDOK, [](HWND d) { SetDlgItemText(d, 17127, "99.00"); }), IDOK);
  EXPECT_EQ(+m2_.NDTable[0][7], 9900);
  EXPECT_EQ(+m2_.ZCal, 37750);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(Advanced, TheRateIsTheUsbControllersOnly) {
  auto config = MakeConfig();
  testing_kit::FakeM2Toolbar toolbar;
  config->SetM2Toolbar(&toolbar);
  // The serial controller: greyed, written back unchanged.
  toolbar.motor_type = MotorControllerType0;
  bool enabled = true;
  EXPECT_EQ(Run(
                IDOK, [&](HWND d) { enabled = IsWindowEnabled(GetDlgItem(d, 17113)); }, config.get()),
            IDOK);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(+m2_.StepRate, 1000);
  // The USB controller checks the rate's range: 3000 is refused.
  toolbar.motor_type = MotorControllerType1;
  boxes_.Answer(IDOK);  // the validator's complaint
  dialogs_.Answer(IDOK, [](HWND d) { SetDlgItemText(d, 17113, "3000"); });
  dialogs_.Cancel();
  M2Advanced dialog(nullptr, config.get(), &m2_);
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(+m2_.StepRate, 1000);
  // The toolbar is declared after the configuration and destroyed before it, so the pointer is
  // taken back first.
  config->SetM2Toolbar(nullptr);
}

}  // namespace
