// Keys typed into the main form's edits that make no number move nothing:
// the table and the wheels stay where they stand and each edit keeps its
// value; a number typed in full still moves the table.
#include <string_view>

#include "tablix/forms/tests/forms_bench.h"
#include "testing/ui_input.h"

namespace tablix {
namespace {

class StrayInputTest : public FormsOnBench {
 protected:
  // Clicks into the edit, types over its text and presses Enter, then waits
  // for whatever the form starts.
  void TypeInto(components::shared::TDSpinEdit* edit, std::string_view typed) {
    testing_kit::Click(edit->Handle(), POINT{10, edit->ClientHeight() / 2});
    testing_kit::PumpWaiting();
    edit->SelectAll();
    testing_kit::TypeText(typed);
    if (typed.empty()) testing_kit::Press(VK_BACK);  // the field emptied
    testing_kit::Press(VK_RETURN);
    testing_kit::PumpWaiting();
    AwaitTable();
    main_->SettingsButton->SetFocus();  // leaving the edit applies nothing either
    testing_kit::PumpWaiting();
    AwaitTable();
  }
  static bool Moves(const Lines& sent, std::string_view axis) {
    return std::any_of(sent.begin(), sent.end(), [&](const std::string& line) {
      return line.rfind("G" + std::string(axis), 0) == 0 || line.rfind("ST" + std::string(axis), 0) == 0;
    });
  }
};

TEST_F(StrayInputTest, TextThatIsNoNumberMovesNeitherTheTableNorTheWheels) {
  bench_.emplace(TABLIX_PROGRAM_DIR, sim::BenchSettings{}, testing_kit::MotorBench::Clock::kReal);
  registry_.WriteDouble("ZLocation", 510);
  registry_.WriteDouble("FilterValue", 3);
  Start();
  AwaitTable();
  ASSERT_DOUBLE_EQ(main_->ZTrackBar->ZPosition(), 510.0);
  const std::int64_t table = motor().TableSteps();
  const auto wheel_a = motor().WheelSlot(0), wheel_b = motor().WheelSlot(1);
  motor().TakeReceivedText(sim::MotorFront::kUsb);

  const std::string_view kTyped[] = {"Ab:c/d_e\\f;g,h=i+j(k)l", "+", "-", "", "300+", "2-"};
  for (std::string_view typed : kTyped) {
    SCOPED_TRACE(std::string(typed));
    TypeInto(main_->ZLocationValue, typed);
    EXPECT_EQ(main_->ZLocationValue->Text(), "510.00");
    TypeInto(main_->NDFilterValue, typed);
    EXPECT_EQ(main_->NDFilterValue->Text(), "3.00");
    const Lines sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
    EXPECT_FALSE(Moves(sent, "X"));
    EXPECT_FALSE(Moves(sent, "Y"));
    EXPECT_EQ(motor().TableSteps(), table);
    EXPECT_EQ(motor().WheelSlot(0), wheel_a);
    EXPECT_EQ(motor().WheelSlot(1), wheel_b);
  }
  EXPECT_DOUBLE_EQ(registry_.ReadDouble("ZLocation", 0), 510.0);
  EXPECT_DOUBLE_EQ(registry_.ReadDouble("FilterValue", 0), 3.0);

  TypeInto(main_->ZLocationValue, "300");
  EXPECT_DOUBLE_EQ(main_->ZTrackBar->ZPosition(), 300.0);
  EXPECT_EQ(motor().TableSteps(), table - 210 * 50);
}

}  // namespace
}  // namespace tablix
