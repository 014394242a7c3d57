// Tablix's start on the bench, as the program makes its forms: the
// controller found, the wheels homed, the table calibrated from the settings
// file, then the stored density and table position, or their defaults; and
// the start without a controller.
#include "tablix/forms/tests/forms_bench.h"
#include "testing/file_bytes.h"
#include "testing/scripted_message_boxes.h"

namespace tablix {
namespace {

using StartTest = FormsOnBench;

TEST_F(StartTest, TheWheelsAreHomedAndTheTableCalibratedThenTheDefaultsTaken) {
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  registry_.WriteDouble("ZLocation", 100);  // below the near limit
  Start();
  const Lines sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  for (const char* line : {"GYH", "ATY0", "GXC", "ATX27500", "GXCC"}) EXPECT_TRUE(Has(sent, line)) << line;
  EXPECT_TRUE(main_->ZTrackBar->Initialized());
  EXPECT_TRUE(main_->NDTrackBar->Initialized());
  EXPECT_TRUE(main_->DebugLog->Enabled);  // the form's log, for no track bar
  EXPECT_EQ(main_->DebugLog->DebugLogFileName, "debug.log");
  EXPECT_DOUBLE_EQ(main_->ZTrackBar->ZMin(), 150.0);
  EXPECT_DOUBLE_EQ(main_->ZTrackBar->ZMax(), 550.0);

  AwaitTable();

  // No density stored: 3; the wheels stand at its pair.
  EXPECT_DOUBLE_EQ(main_->NDTrackBar->NDValue(), 3.0);
  EXPECT_DOUBLE_EQ(main_->NDFilterValue->Value(), 3.0);
  EXPECT_EQ(motor().WheelSlot(0), main_->NDTrackBar->WheelA());
  EXPECT_EQ(motor().WheelSlot(1), main_->NDTrackBar->WheelB());

  // 100 mm lies below the range: the table goes to 1.1 times its start.
  EXPECT_DOUBLE_EQ(main_->ZTrackBar->ZPosition(), 165.0);
  EXPECT_DOUBLE_EQ(main_->ZLocationValue->Value(), 165.0);
  EXPECT_EQ(motor().TableSteps(), 750);  // 15 mm from the near limit
  // The start's own moves are not stored as the user's.
  EXPECT_DOUBLE_EQ(registry_.ReadDouble("ZLocation", 0), 100.0);
  EXPECT_FALSE(registry_.ValueExists("FilterValue"));
}

TEST_F(StartTest, SettingsRecalibrateOnlyForANewCalibrationPoint) {
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  Start();
  AwaitTable();
  motor().TakeReceivedText(sim::MotorFront::kUsb);

  main_->InitMotors(false);  // as OK in the settings does, nothing changed
  Lines sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  EXPECT_FALSE(Has(sent, "GXC"));
  EXPECT_FALSE(Has(sent, "GYH"));

  setup_->SZFix->SetValue(560);
  main_->InitMotors(false);
  sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  EXPECT_TRUE(Has(sent, "GXC"));
  EXPECT_TRUE(Has(sent, "ATX28000"));
  EXPECT_FALSE(Has(sent, "GYH"));
  EXPECT_DOUBLE_EQ(main_->ZTrackBar->ZMax(), 560.0);
  EXPECT_DOUBLE_EQ(main_->ZTrackBar->ZMin(), 160.0);
}

// Opening the settings and cancelling them, or closing them with OK and
// nothing changed, keeps the calibration to the step and moves nothing.
TEST_F(StartTest, SettingsOpenedAndClosedUnchangedKeepTheCalibration) {
  std::ofstream(settings_, std::ios::binary | std::ios::trunc)
      << "[M\xB2]\r\nStepsMM=50\r\nZFix=25603\r\nZLens=1897\r\nZCam=0\r\n";  // 512.06 + 37.94 mm
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  Start();
  AwaitTable();
  motor().TakeReceivedText(sim::MotorFront::kUsb);
  const std::int64_t table = motor().TableSteps();

  setup_->FormShow();
  const std::string backup = testing_kit::ReadBytes(setup_->BackupPath());
  EXPECT_NE(backup.find("ZFix=25603"), std::string::npos);
  setup_->FormClose(vcl::mrCancel);
  EXPECT_EQ(setup_->SZFix->Text(), "512.06");
  EXPECT_EQ(setup_->SZLens->Text(), "37.94");

  setup_->FormShow();
  EXPECT_EQ(testing_kit::ReadBytes(setup_->BackupPath()), backup);
  setup_->FormClose(vcl::mrOk);
  main_->InitMotors(false);
  AwaitTable();
  const Lines sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  EXPECT_FALSE(Has(sent, "GXC"));
  EXPECT_FALSE(Has(sent, "GXCC"));
  EXPECT_EQ(motor().TableSteps(), table);
}

// A settings file with another steps per mm and the same calibration point
// in mm, loaded and taken by OK: nothing moves and nothing is calibrated,
// and the table's edit shows the steps the table stands at on the new scale.
TEST_F(StartTest, ANewStepsPerMmShowsInTheTableEditWithoutAMove) {
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  Start();
  AwaitTable();
  motor().TakeReceivedText(sim::MotorFront::kUsb);
  const TZTrackBar& bar = *main_->ZTrackBar;
  const std::int32_t steps = bar.Position(), min = bar.Min(), max = bar.Max();

  const std::string fine = (folder_.path() / "fine.cfg").string();
  std::ofstream(fine, std::ios::binary) << "[M\xB2]\r\nStepsMM=100\r\nZFix=55000\r\nZLens=0\r\nZCam=0\r\n";
  setup_->FormShow();
  setup_->LoadSettings(fine);
  setup_->FormClose(vcl::mrOk);
  main_->InitMotors(false);
  AwaitTable();

  EXPECT_EQ(motor().TakeReceivedText(sim::MotorFront::kUsb), Lines{});
  EXPECT_EQ(bar.Position(), steps);
  EXPECT_DOUBLE_EQ(main_->ZLocationValue->Value(), steps / 100.0);
  EXPECT_DOUBLE_EQ(main_->ZLocationValue->MinValue(), min / 100.0);
  EXPECT_DOUBLE_EQ(main_->ZLocationValue->MaxValue(), max / 100.0);
  EXPECT_DOUBLE_EQ(main_->ZLocationValue->Increment, bar.ZLineSize());
}

// Wheels that do not finish homing after a new home offset: the user is
// told what failed, the table still takes its new calibration, and the
// positions are stored again afterwards.
TEST_F(StartTest, AWheelFailingToHomeAgainIsToldAndLeavesNothingStuck) {
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  Start();
  AwaitTable();
  motor().TakeReceivedText(sim::MotorFront::kUsb);

  motor().SetFault(sim::MotorFault::kStuckY);
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  setup_->SHomeOffset->SetValue(10);
  setup_->SZFix->SetValue(560);
  main_->InitMotors(false);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Filter Wheel Motor Not Responding.");
  const Lines sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  EXPECT_TRUE(Has(sent, "GYH"));
  EXPECT_TRUE(Has(sent, "GXC"));
  EXPECT_DOUBLE_EQ(main_->ZTrackBar->ZMax(), 560.0);
  AwaitTable();

  motor().SetFault(sim::MotorFault::kNone);
  main_->ZTrackBar->SetZPosition(300);
  AwaitTable();
  EXPECT_DOUBLE_EQ(registry_.ReadDouble("ZLocation", 0), 300.0);
}

// The controller's parts each report its loss: the user is told once.
TEST_F(StartTest, ALostControllerIsToldOnce) {
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  main_ = new TMainForm(&app_);
  ASSERT_TRUE(main_->Found());
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  for (int i = 0; i < 3; ++i) vcl::Fire(main_->Motor1->OnError, main_->Motor1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "The USB Motor Controller has been disconnected.\nThe table and filter will be reinitialized when the "
            "controller is reconnected.");
  EXPECT_FALSE(main_->ZTrackBar->Enabled());
  EXPECT_FALSE(main_->NDTrackBar->Enabled());
}

TEST_F(StartTest, WithoutAControllerTheProgramSaysSoAndEnds) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  auto* main = new TMainForm(&app_);
  EXPECT_FALSE(main->Found());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Cannot find the Quorveld USB Motor Controller.\nFix then Restart this Program.");
  app_.ProcessMessages();  // the program's loop ends
  EXPECT_TRUE(app_.Terminated());
}

}  // namespace
}  // namespace tablix
