// The filter-wheel motor against the bench's controller: homing with and
// without a home offset, the wheel rule (the bench's two wheels end on the
// slots asked for), the bounded waits, Cancel, and the motion defaults of
// each controller kind.
#include "morvane/m2/axes/wheel_motor.h"

#include <gtest/gtest.h>

#include "morvane/m2/axes/table_motor.h"
#include "morvane/m2/axes/tests/axes_fixture.h"

namespace axes_test {
namespace {

constexpr int kStepsPerSlot = 25;

sim::BenchSettings Wheels(int home_offset = 0, int type = 9900) {
  sim::BenchSettings settings;
  settings.wheels.steps_per_slot = kStepsPerSlot;
  settings.wheels.home_offset = home_offset;
  settings.wheels.start_slot_a = 5;
  settings.wheels.start_slot_b = 2;
  settings.motor.type = type;
  return settings;
}

class WheelMotorTest : public AxesTest {
 protected:
  explicit WheelMotorTest(int home_offset = 0, int type = 9900)
      : AxesTest(Wheels(home_offset, type)), wheels_(bar()), home_offset_(home_offset) {}

  void Find() {
    wheels_.FindController();
    ASSERT_TRUE(wheels_.isInstalled());
    Commands();
  }
  bool Init(bool calibrate = true) {
    wheels_.InitMotor(kStepsPerSlot, home_offset_, calibrate);
    return calibrate;
  }
  void ExpectSlots(int a, int b) {
    EXPECT_EQ(motor().WheelSlot(0), a);
    EXPECT_EQ(motor().WheelSlot(1), b);
    EXPECT_EQ(wheels_.WheelA, a);
    EXPECT_EQ(wheels_.WheelB, b);
  }

  TMotorY wheels_;
  int home_offset_;
};

TEST_F(WheelMotorTest, HomingSetsBothWheelsToSlotZero) {
  Find();
  EXPECT_TRUE(Init());
  ExpectSlots(0, 0);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"IY", "MY R", "BY 0",  // opened again: the first rate was not held
                                                  "FY 70", "RY 120", "SY 0.50", "BY 0", "STY 25", "GYH", "ATY 0"}));
  EXPECT_TRUE(boxes_.shown().empty());
}

class OffsetWheelMotorTest : public WheelMotorTest {
 protected:
  OffsetWheelMotorTest() : WheelMotorTest(60) {}
};

TEST_F(OffsetWheelMotorTest, AHomeOffsetTurnsBothWheelsOnToSlotZero) {
  Find();
  EXPECT_TRUE(Init());
  ExpectSlots(0, 0);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(std::vector<std::string>(sent.end() - 4, sent.end()),
            (std::vector<std::string>{"GYH", "STY 60", "SYC", "ATY 0"}));
}

// The rule's cases: from the first pair to the second, the commands that go
// out, and the bench's wheels on the slots asked for. A pair that is already
// set sends nothing and still waits the settling pause.
TEST_F(WheelMotorTest, TheWheelRuleTurnsEachWayAtMostOnce) {
  const struct {
    int a0, b0, a, b;
    std::vector<std::string> sent;
  } kCases[] = {
      {0, 0, 3, 0, {"STY 125", "SYCC"}},
      {1, 4, 2, 4, {"STY 25", "SYC"}},
      {1, 4, 6, 4, {"STY 75", "SYCC"}},
      {0, 0, 0, 2, {"STY 50", "SYC", "STY 50", "SYCC"}},
      {2, 5, 0, 1, {"STY 175", "SYC", "STY 25", "SYCC"}},
      {3, 6, 3, 6, {}},
      {7, 0, 0, 7, {"STY 200", "SYC", "STY 175", "SYCC"}},  // a whole turn to take B round
  };
  Find();
  ASSERT_TRUE(Init());
  for (const auto& k : kCases) {
    SCOPED_TRACE(::testing::Message() << "(" << k.a0 << "," << k.b0 << ") -> (" << k.a << "," << k.b << ")");
    ASSERT_TRUE(wheels_.GoTo(k.a0, k.b0));
    ExpectSlots(k.a0, k.b0);
    Commands();
    const std::uint64_t start = bench_.time().Now();
    EXPECT_TRUE(wheels_.GoTo(k.a, k.b));
    EXPECT_EQ(Commands(), k.sent);
    ExpectSlots(k.a, k.b);
    if (k.sent.empty()) {
      EXPECT_EQ(bench_.time().Now() - start, 500u);  // the settling pause alone
    }
  }
  EXPECT_EQ(morvane::m2::WheelTurns(0, 0, 0, 2, 10), (morvane::m2::WheelTurn{20, 20}));
}

// Wheels that never arrive are stopped at 60 s and reported; the motor then
// keeps the slots it knew.
TEST_F(WheelMotorTest, WheelsThatNeverArriveAreStoppedAndReported) {
  Find();
  ASSERT_TRUE(Init());
  motor().SetFault(sim::MotorFault::kStuckY);
  boxes_.Answer(IDOK);
  const std::uint64_t start = bench_.time().Now();
  EXPECT_FALSE(wheels_.GoTo(4, 0));
  EXPECT_GE(bench_.time().Now() - start, morvane::m2::kWheelMoveLimitMs);
  EXPECT_LT(bench_.time().Now() - start, morvane::m2::kWheelMoveLimitMs + 2000);
  EXPECT_EQ(Commands().back(), "HY");
  EXPECT_EQ(wheels_.WheelA, 0);
  EXPECT_EQ(wheels_.WheelB, 0);

  boxes_.Answer(IDOK);
  EXPECT_FALSE(Init());
  const std::vector<ui::MessageBoxRequest> shown = boxes_.shown();
  ASSERT_EQ(shown.size(), 2u);
  for (const ui::MessageBoxRequest& box : shown) {
    EXPECT_EQ(box.caption, "Motor Controller Error");
    EXPECT_EQ(box.text, "Filter Wheel Motor Not Responding.  Filter Wheel Disabled.");
    EXPECT_EQ(box.owner, nullptr);
  }
  EXPECT_EQ(shown[1].flags, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
  EXPECT_EQ(Commands().back(), "HY");
}

TEST_F(WheelMotorTest, CancelDuringHomingStopsTheWheelsWithoutAMessage) {
  Find();
  motor().SetFault(sim::MotorFault::kStuckY);
  CancelAfter(wheels_, 2000);
  EXPECT_FALSE(Init());
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(sent.back(), "HY");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ATY 0"), 0);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(WheelMotorTest, WithoutAControllerNothingMovesOrShows) {
  motor().SetFault(sim::MotorFault::kNoAnswer);
  wheels_.FindController();
  ASSERT_FALSE(wheels_.isInstalled());
  for (const bool calibrate : {true, false}) EXPECT_EQ(Init(calibrate), calibrate);
  EXPECT_TRUE(wheels_.Home());
  EXPECT_TRUE(wheels_.GoTo(3, 4));
  EXPECT_EQ(wheels_.WheelA, 0);
}

TEST_F(WheelMotorTest, TheNewerControllerHasItsDefaultsAndTheRegistryOverrides) {
  Find();
  EXPECT_EQ(wheels_.PAUSE_Y, 500);
  EXPECT_EQ(wheels_.HOMERATE_Y, 70);
  EXPECT_EQ(wheels_.FIRSTRATE_Y, 70);
  EXPECT_EQ(wheels_.RATE_Y, 120);
  EXPECT_EQ(wheels_.SLOPE_Y, 0.5);
  SetTuning("SLOPE_Y", 2);
  SetTuning("PAUSE_Y", 200);
  SetTuning("RATE_Y", 150);
  ASSERT_TRUE(Init());
  EXPECT_EQ(wheels_.SLOPE_Y, 2.0);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "SY 2.00"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "RY 150"), 1);
  const std::uint64_t start = bench_.time().Now();
  wheels_.GoTo(0, 0);
  EXPECT_EQ(bench_.time().Now() - start, 200u);
}

class OlderWheelMotorTest : public WheelMotorTest {
 protected:
  OlderWheelMotorTest() : WheelMotorTest(0, 9901) {}
};

TEST_F(OlderWheelMotorTest, TheOlderControllerHasItsDefaults) {
  Find();
  EXPECT_EQ(wheels_.PAUSE_Y, 500);
  EXPECT_EQ(wheels_.HOMERATE_Y, 60);
  EXPECT_EQ(wheels_.FIRSTRATE_Y, 60);
  EXPECT_EQ(wheels_.RATE_Y, 120);
  EXPECT_EQ(wheels_.SLOPE_Y, 0.5);
  ASSERT_TRUE(Init());
  ExpectSlots(0, 0);
}

// The older serial controllers, one per axis, over real pseudo-terminals (on
// the real clock, their peers being real threads): the defaults of both axes,
// and homing at the home rate, switched back afterwards.
class SerialAxesTest : public AxesTest {
 protected:
  SerialAxesTest() : AxesTest(Wheels(), testing_kit::MotorBench::Clock::kReal) { ChooseController(0); }
};

TEST_F(SerialAxesTest, TheSerialControllersHaveTheirDefaultsAndHomeAtTheHomeRate) {
  TMotorX table(bar());
  table.FindController();
  ASSERT_TRUE(table.isInstalled());
  EXPECT_EQ(table.FIRSTRATE_X, 1);
  EXPECT_EQ(table.RATE_X, 20);
  EXPECT_EQ(table.SLOPE_X, 200.0);
  EXPECT_EQ(table.BRAKEHOLD_X, 5);

  TMotorY wheels(bar());
  wheels.FindController();
  ASSERT_TRUE(wheels.isInstalled());
  EXPECT_EQ(wheels.PAUSE_Y, 500);
  EXPECT_EQ(wheels.HOMERATE_Y, 40);
  EXPECT_EQ(wheels.FIRSTRATE_Y, 3);
  EXPECT_EQ(wheels.RATE_Y, 5);
  EXPECT_EQ(wheels.SLOPE_Y, 180.0);
  motor().TakeReceived();
  bool calibrate = true;
  wheels.InitMotor(kStepsPerSlot, 0, calibrate);
  EXPECT_TRUE(calibrate);
  EXPECT_EQ(motor().WheelSlot(0), 0);
  EXPECT_EQ(motor().WheelSlot(1), 0);
  // What went out reaches the bench through the port's peer, a real thread.
  std::vector<std::string> lines;
  EXPECT_TRUE(Await([&] {
    for (std::string& line : motor().TakeReceivedText(sim::MotorFront::kSerialY)) lines.push_back(std::move(line));
    return !lines.empty() && lines.back() == "A 0\r";
  })) << ::testing::PrintToString(lines);
  // The home move at the home rate, the start rate back afterwards.
  auto at = lines.begin();
  for (const char* line : {"F 40\r", "/H 1\r", "F 3\r"}) {
    at = std::find(at, lines.end(), line);
    ASSERT_NE(at, lines.end()) << line;
  }
}

}  // namespace
}  // namespace axes_test
