// Tablix's start on the bench, as the program makes its forms: the
// controller found, the wheels homed, the table calibrated from the settings
// file, then the stored density and table position, or their defaults; and
// the start without a controller.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "sim/motor_controller.h"
#include "tablix/forms/main_form.h"
#include "tablix/forms/setup_form.h"
#include "tablix/trackbars/pump.h"
#include "testing/motor_bench.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace tablix {
namespace {

using Lines = std::vector<std::string>;

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class StartTest : public ::testing::Test {
 protected:
  StartTest() : folder_("tablix_start") {
    // The bench's table: its limits 400 mm apart; a calibration point of
    // 550 mm puts the near limit at 150 mm.
    settings_ = (folder_.path() / "zevm2.cfg").string();
    std::ofstream(settings_, std::ios::binary) << "[M\xB2]\r\nStepsMM=50\r\nZFix=27500\r\nZLens=0\r\nZCam=0\r\n";
    registry_.BaseKey = "SOFTWARE\\Quorveld\\TablixUtility";
    registry_.WriteString("Config", settings_);
  }
  ~StartTest() override {
    if (main_) main_->DestroyHandle();
  }

  // The program's start: the three forms, the settings, the main form shown.
  void Start() {
    main_ = new TMainForm(&app_);
    ASSERT_TRUE(main_->Found());
    auto* home = new THomeForm(&app_);
    setup_ = new TSetupForm(&app_);
    ASSERT_TRUE(setup_->FindSettings());
    main_->SetForms(home, setup_);
    main_->Show();
  }
  sim::MotorController& motor() { return bench_->motor(); }
  // Pumps while a stage moves or the table's edit waits for the end of a move.
  void AwaitTable() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((motor().Moving(sim::MotorAxis::kX) || motor().Moving(sim::MotorAxis::kY) ||
            !main_->ZLocationValue->Enabled()) &&
           std::chrono::steady_clock::now() < give_up)
      PumpOnce();
  }

  testing_kit::TempDir folder_;
  std::string settings_;
  TRegUtil registry_{nullptr};
  std::optional<testing_kit::MotorBench> bench_;
  vcl::TApplication app_;
  TMainForm* main_ = nullptr;
  TSetupForm* setup_ = nullptr;
};

TEST_F(StartTest, TheWheelsAreHomedAndTheTableCalibratedThenTheDefaultsTaken) {
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  registry_.WriteDouble("ZLocation", 100);  // below the near limit
  Start();
  const Lines sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  for (const char* line : {"GYH", "ATY0", "GXC", "ATX27500", "GXCC"}) EXPECT_TRUE(Has(sent, line)) << line;
  EXPECT_TRUE(main_->ZTrackBar->Initialized());
  EXPECT_TRUE(main_->NDTrackBar->Initialized());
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
