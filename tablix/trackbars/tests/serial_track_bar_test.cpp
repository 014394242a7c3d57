// Both stage sliders on the bench's older serial controllers, one per axis,
// through the bench's pseudo-terminals: calibration, moves and their ends at
// the limits, homing and the wheel moves. The bench's controllers answer the
// search's status query in their own form, so the test records their ports
// as found.
#include <algorithm>

#include <gtest/gtest.h>

#include "components/shared/registry/reg_util.h"
#include "tablix/trackbars/nd_table.h"
#include "tablix/trackbars/nd_track_bar.h"
#include "tablix/trackbars/tests/bench_fixture.h"
#include "tablix/trackbars/tests/default_slots.h"
#include "tablix/trackbars/z_track_bar.h"

namespace tablix {
namespace {

using Lines = std::vector<std::string>;

// The pseudo-terminals are real peers: the real clock.
class SerialBarTest : public tablix_test::BenchTest {
 protected:
  SerialBarTest() : BenchTest({}, testing_kit::MotorBench::Clock::kReal) {
    internal::ResetPortTable();
    // The search finds the bench's table on COM3 and its wheels on COM4 (they
    // answer the status query, just reset, with "B=0025").
    TMotor search(nullptr);
    search.SearchPorts();
    EXPECT_EQ(TMotor::PortTable(0).port, 3);
    EXPECT_EQ(TMotor::PortTable(1).port, 4);
    EXPECT_EQ(SentUpTo(sim::MotorFront::kSerialX, "? B"), (Lines{"(reset)", "? B"}));
    EXPECT_EQ(SentUpTo(sim::MotorFront::kSerialY, "? B"), (Lines{"(reset)", "? B"}));
    // Quick table moves and short pauses; the serial rates count hundreds of steps.
    components::shared::TRegUtil reg(nullptr);
    reg.BaseKey = "SOFTWARE\\Quorveld\\Debug\\ZTrackBar";
    reg.WriteInteger("RATE_A", 100);
    reg.WriteInteger("FIRSTRATE_A", 10);
    reg.WriteInteger("PAUSE_A", 20);
    reg.BaseKey = "SOFTWARE\\Quorveld\\Debug\\NDTrackBar";
    reg.WriteInteger("PAUSE_B", 20);
  }
  ~SerialBarTest() override { internal::ResetPortTable(); }

  // What the axis's port received since the last call, without the "\r".
  Lines Sent(sim::MotorFront front) {
    Lines lines = motor().TakeReceivedText(front);
    for (std::string& line : lines)
      if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
  }
  // The same, collected until the port has received `last` (the port's
  // bytes reach the bench on a thread of its own).
  Lines SentUpTo(sim::MotorFront front, const std::string& last) {
    Lines lines;
    PumpUntil([&] {
      const Lines more = Sent(front);
      lines.insert(lines.end(), more.begin(), more.end());
      return !lines.empty() && lines.back() == last;
    });
    return lines;
  }
  TZTrackBar* MakeTable(bool open = true) {
    auto* spin = new components::shared::TDSpinEdit(form_);
    spin->SetParent(form_);
    auto* bar = new TZTrackBar(form_);
    bar->SetParent(form_);
    bar->SpinEdit = spin;
    bar->OnFarLimit = [this](vcl::TObject*) { ++far_; };
    bar->OnNearLimit = [this](vcl::TObject*) { ++near_; };
    if (open) bar->SetOldMotor();
    return bar;
  }
  // Pumps until the bar stands with its edit enabled again.
  bool Settled(TZTrackBar* bar) {
    return PumpUntil([&] { return !bar->GetMoving() && bar->SpinEdit->Enabled(); });
  }

  int far_ = 0;
  int near_ = 0;
};

TEST_F(SerialBarTest, TheTableCalibratesAndMovesOnItsPort) {
  TZTrackBar* bar = MakeTable();
  form_->FinishLoading();
  ASSERT_TRUE(bar->Motor.found);
  EXPECT_EQ(SentUpTo(sim::MotorFront::kSerialX, "/B 5"), (Lines{"(reset)", "O 0A0h", "/B 5"}));
  bar->SetZMax(420);
  bool calibrate = true;
  ASSERT_TRUE(bar->InitMotor(calibrate, false));
  EXPECT_EQ(Sent(sim::MotorFront::kSerialX),
            (Lines{"R 100", "F 10", "S 200", "+", "C", "G", "A 21000", "-", "C", "G", "? P"}));
  EXPECT_EQ(bar->Min(), 1000);  // the near-limit reading, 400 mm below the far limit
  EXPECT_EQ(bar->Max(), 21000);
  EXPECT_TRUE(bar->AtNearLimit());
  EXPECT_FALSE(bar->AtFarLimit());
  Sent(sim::MotorFront::kSerialX);

  // A move inside the range ends where the controller says.
  bar->SetZPosition(200);
  ASSERT_TRUE(Settled(bar));
  EXPECT_EQ(bar->Position(), 10000);
  EXPECT_DOUBLE_EQ(bar->SpinEdit->Value(), 200.0);
  EXPECT_EQ(motor().TableSteps(), 9000);
  Lines sent = Sent(sim::MotorFront::kSerialX);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "P 10000");
  EXPECT_EQ(Lines(sent.end() - 2, sent.end()), (Lines{"? P", "? B"}));

  // A short move is over before the bar looks.
  bar->SetZPosition(201);
  ASSERT_TRUE(Settled(bar));
  EXPECT_EQ(bar->Position(), 10050);
  EXPECT_EQ(Sent(sim::MotorFront::kSerialX), (Lines{"P 10050", "? P", "? B"}));

  // Beyond the far end: the move stops on the far switch.
  bar->TableGoTo(bar->Max() + 500, false);
  ASSERT_TRUE(PumpUntil([&] { return far_ == 1; }));
  sent = Sent(sim::MotorFront::kSerialX);
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(Lines(sent.begin(), sent.begin() + 3), (Lines{"+", "C", "G"}));
  EXPECT_TRUE(bar->AtFarLimit());
  EXPECT_EQ(near_, 0);
  Sent(sim::MotorFront::kSerialX);

  // Below the near end: the near switch sets the counter to Min.
  bar->TableGoTo(bar->Min() - 500, false);
  ASSERT_TRUE(PumpUntil([&] { return near_ == 1; }));
  sent = SentUpTo(sim::MotorFront::kSerialX, "A 1000");
  EXPECT_EQ(Lines(sent.begin(), sent.begin() + 3), (Lines{"-", "C", "G"}));
  EXPECT_EQ(bar->Position(), 1000);
  EXPECT_EQ(motor().TableSteps(), 0);
}

TEST_F(SerialBarTest, ACounterBelowZeroIsErrorThreeOnThePortToo) {
  TZTrackBar* bar = MakeTable();
  form_->FinishLoading();
  bar->SetZMax(300);  // Max 15000: the near limit lies 20000 steps below
  bool calibrate = true;
  try {
    bar->InitMotor(calibrate, false);
    FAIL() << "no error";
  } catch (const ETableError& error) {
    EXPECT_EQ(error.Code, 3);
  }
  EXPECT_FALSE(bar->Initialized());
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 15000 + 16777215 - (16777216 - 5000));
  EXPECT_EQ(SentUpTo(sim::MotorFront::kSerialX, "A 0").back(), "A 0");
}

TEST_F(SerialBarTest, ACopyKeepsThePortWhenTheFirstBarGoes) {
  TZTrackBar* first = MakeTable();
  form_->FinishLoading();
  first->SetZMax(420);
  bool calibrate = true;
  ASSERT_TRUE(first->InitMotor(calibrate, false));
  auto* copy = MakeTable(false);
  copy->Assign(*first);
  delete first;
  // The copy takes the position from the controller.
  ASSERT_TRUE(PumpUntil([&] { return copy->Position() == 1000; }));
  EXPECT_TRUE(copy->Initialized());
  EXPECT_EQ(SentUpTo(sim::MotorFront::kSerialX, "A 1000").back(), "A 1000");  // on the near switch
  copy->SetZPosition(100);
  ASSERT_TRUE(Settled(copy));
  EXPECT_EQ(motor().TableSteps(), 4000);
  EXPECT_EQ(Sent(sim::MotorFront::kSerialX).front(), "P 5000");
}

TEST_F(SerialBarTest, TheWheelsHomeAndMoveOnTheirPort) {
  auto* bar = new TNDTrackBar(form_);
  bar->SetParent(form_);
  bar->SetNDList(BuildNDCombinations(tablix_test::kA, tablix_test::kB));
  bar->SetOldMotor();
  form_->FinishLoading();
  ASSERT_TRUE(bar->Motor.found);
  SentUpTo(sim::MotorFront::kSerialY, "/B 5");
  bool calibrate = false;
  ASSERT_TRUE(bar->InitMotor(calibrate));
  EXPECT_TRUE(calibrate);
  EXPECT_EQ(SentUpTo(sim::MotorFront::kSerialY, "A 0"),
            (Lines{"(reset)", "O 0A0h", "/B 5", "R 5", "F 40", "S 180", "N 25", "/H 1", "F 3", "A 0"}));
  EXPECT_EQ(motor().WheelSlot(0), 0);
  EXPECT_EQ(motor().WheelSlot(1), 0);

  // (0, 0) to (2, 7): both clockwise moves as one, then back by five slots.
  int target = -1;
  for (int p = 0; p <= bar->Max(); ++p) {
    const NDCombined& entry = bar->GetNDList()[bar->NDPositionAt(p)];
    if (entry.WheelA == 2 && entry.WheelB == 7) target = p;
  }
  ASSERT_GE(target, 0);
  bar->SetPosition(target);
  EXPECT_EQ(Sent(sim::MotorFront::kSerialY), (Lines{"+", "N 175", "G", "? B", "-", "N 125", "G", "? B"}));
  EXPECT_EQ(bar->CurrentA(), 2);
  EXPECT_EQ(bar->CurrentB(), 7);
  EXPECT_EQ(motor().WheelSlot(0), 2);
  EXPECT_EQ(motor().WheelSlot(1), 7);
}

}  // namespace
}  // namespace tablix
