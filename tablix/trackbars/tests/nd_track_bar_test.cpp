// The filter-wheel slider on the bench's controller: the positions of the
// default slots, homing, the planned wheel moves and a command that gets no
// reply.
#include "tablix/trackbars/nd_track_bar.h"

#include <gtest/gtest.h>

#include "tablix/trackbars/tests/default_slots.h"

#include "tablix/trackbars/nd_table.h"
#include "tablix/trackbars/tests/bench_fixture.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace tablix {
namespace {

using Lines = std::vector<std::string>;

using tablix_test::kA;
using tablix_test::kB;

class NDTrackBarTest : public tablix_test::BenchTest {
 protected:
  NDTrackBarTest() {
    spin_ = new components::shared::TDSpinEdit(form_);
    spin_->SetParent(form_);
    bar_ = new TNDTrackBar(form_, motor1_);
    bar_->SetParent(form_);
    bar_->SpinEdit = spin_;
    bar_->SetNDList(BuildNDCombinations(kA, kB));
    form_->FinishLoading();
  }
  void Init() {
    bool calibrate = true;
    ASSERT_TRUE(bar_->InitMotor(calibrate));
    ASSERT_TRUE(calibrate);
    Received();
  }
  // The slider position whose pair is (a, b); only the first pair of each
  // density has one (so (2, 7), not (1, 7), of the default slots).
  int PositionOf(int a, int b) {
    for (int p = 0; p <= bar_->Max(); ++p) {
      const NDCombined& entry = bar_->GetNDList()[bar_->NDPositionAt(p)];
      if (entry.WheelA == a && entry.WheelB == b) return p;
    }
    ADD_FAILURE() << "no position for " << a << "," << b;
    return 0;
  }

  components::shared::TDSpinEdit* spin_;
  TNDTrackBar* bar_;
};

TEST_F(NDTrackBarTest, DefaultSlotsGiveThirtySevenPositions) {
  EXPECT_EQ(bar_->Max(), 36);
  bar_->SetPosition(36);
  EXPECT_EQ(bar_->WheelA(), 2);  // the first of the two clear pairs
  EXPECT_EQ(bar_->WheelB(), 0);
  bar_->SetPosition(0);
  EXPECT_EQ(bar_->NDValue(), 100);
}

TEST_F(NDTrackBarTest, InitialisationHomesTheWheels) {
  Received();
  bool calibrate = false;
  ASSERT_TRUE(bar_->InitMotor(calibrate));
  EXPECT_EQ(Received(), (Lines{"MYR", "T?", "SY0.5", "BY0", "FY70", "RY120 ", "GYH", "ATY0"}));
  EXPECT_TRUE(calibrate);
  EXPECT_EQ(bar_->Position(), 0);
  EXPECT_EQ(bar_->CurrentA(), 0);
  EXPECT_EQ(bar_->CurrentB(), 0);
}

TEST_F(NDTrackBarTest, MovesArePlannedOverBothWheels) {
  struct Case {
    int a0, b0, a1, b1;
    Lines sent;
  };
  const Case cases[] = {
      {0, 0, 3, 0, {"STY125", "SYCC"}},
      {3, 5, 7, 5, {"STY100", "SYCC"}},  // gap 2 < forwardA 4: back by 4
      {0, 0, 2, 7, {"STY0", "SYC", "STY175", "SYC", "STY125", "SYCC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a1) + "," + std::to_string(c.b1));
    Init();
    if (c.a0 != 0 || c.b0 != 0) bar_->SetPosition(PositionOf(c.a0, c.b0));
    ASSERT_EQ(bar_->CurrentA(), c.a0);
    ASSERT_EQ(bar_->CurrentB(), c.b0);
    Received();
    bar_->SetPosition(PositionOf(c.a1, c.b1));
    EXPECT_EQ(Received(), c.sent);
    EXPECT_EQ(bar_->CurrentA(), c.a1);
    EXPECT_EQ(bar_->CurrentB(), c.b1);
    EXPECT_EQ(motor().WheelSlot(0), c.a1);  // each move ran to its end
    EXPECT_EQ(motor().WheelSlot(1), c.b1);
  }
}

// An arrow key on the slider moves the wheels once, as the same step made
// in code does: the end of the key's step sends no second, empty move.
TEST_F(NDTrackBarTest, AnArrowKeyMovesTheWheelsOnce) {
  form_->SetBounds(100, 100, 500, 120);
  bar_->SetBounds(10, 40, 437, 56);
  form_->Show();
  Init();
  bar_->SetPosition(1);
  const Lines by_code = Received();
  ASSERT_FALSE(by_code.empty());

  Init();
  bar_->SetFocus();
  testing_kit::PumpWaiting();
  testing_kit::Press(VK_RIGHT);
  testing_kit::PumpWaiting();
  EXPECT_EQ(bar_->Position(), 1);
  EXPECT_EQ(Received(), by_code);
}

TEST_F(NDTrackBarTest, ADensityPicksTheFirstPositionThatReachesIt) {
  Init();
  bar_->SetPosition(bar_->Max());
  bar_->SetNDValue(2.5);
  EXPECT_GE(bar_->NDValue(), 2.5);
  EXPECT_LT(bar_->GetNDList()[bar_->NDPositionAt(bar_->Position() + 1)].NDValue, 2.5);
  EXPECT_DOUBLE_EQ(spin_->Value(), bar_->NDValue());
}

// A typed density lands on the pair that gives it, though the pair's sum in
// binary lies a hair below the typed value (0.15 + 2.30 is
// 2.4499999999999997); a value between two densities lands on the one
// beyond it, seen from where the slider stands.
TEST_F(NDTrackBarTest, ATypedDensityLandsOnThePairThatGivesIt) {
  const int clearer = bar_->Max();  // density 0
  const int denser = 1;             // 5.30, the densest that lets light through
  const struct {
    int from;
    double typed;
    double lands;
  } kCases[] = {
      {clearer, 2.45, 2.45},  // 0.15 + 2.30
      {clearer, 2.60, 2.60},  // 0.30 + 2.30
      {clearer, 3.45, 3.45},  // 0.15 + 3.30
      {clearer, 3.60, 3.60},  // 0.30 + 3.30
      {denser, 2.45, 2.45},  {denser, 3.60, 3.60},  {clearer, 1.30, 1.30},
      {denser, 1.30, 1.30},  {clearer, 1.20, 1.30},  // between 1.00 and 1.30: the one beyond
      {denser, 1.20, 1.00},
  };
  ASSERT_DOUBLE_EQ(bar_->GetNDList()[bar_->NDPositionAt(denser)].NDValue, 5.3);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.typed) + (c.from == clearer ? " from clearer" : " from denser"));
    bar_->SetPosition(c.from);
    bar_->SetNDValue(c.typed);
    EXPECT_DOUBLE_EQ(bar_->NDValue(), c.lands);
    EXPECT_DOUBLE_EQ(spin_->Value(), c.lands);
  }
}

// Pairs whose sums differ only in binary (0.1 + 0.2 against 0.3 + 0) are
// one density and share one slider position.
TEST_F(NDTrackBarTest, PairsOfOneDensityShareAPosition) {
  const std::array<double, 8> a = {100, 0.1, 0.3, 100, 100, 100, 100, 100};
  const std::array<double, 8> b = {0.2, 0, 100, 100, 100, 100, 100, 100};
  bar_->SetNDList(BuildNDCombinations(a, b));
  EXPECT_EQ(bar_->Max(), 3);  // opaque, 0.50, 0.30, 0.10
  bar_->SetPosition(2);
  EXPECT_DOUBLE_EQ(bar_->NDValue(), 0.3);
}

TEST_F(NDTrackBarTest, AHomingThatNeverEndsIsErrorTwo) {
  motor().SetFault(sim::MotorFault::kStuckY);
  bool calibrate = true;
  try {
    bar_->InitMotor(calibrate);
    FAIL() << "no error";
  } catch (const EWheelError& error) {
    EXPECT_EQ(error.Code, 2);
  }
  EXPECT_FALSE(calibrate);
  EXPECT_FALSE(bar_->Initialized());
  EXPECT_EQ(Received().back(), "HY");
}

TEST_F(NDTrackBarTest, AMoveWithoutAReplyIsToldAndReHomesNextTime) {
  Init();
  int told = 0;
  bar_->OnUnconfirmed = [&](vcl::TObject*) { ++told; };
  motor().SetFault(sim::MotorFault::kNoAnswer);
  bar_->SetPosition(PositionOf(3, 0));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(bar_->LastMoveUnconfirmed());

  motor().SetFault(sim::MotorFault::kNone);
  Received();
  bar_->SetPosition(PositionOf(2, 7));
  const Lines sent = Received();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], "GYH");  // homed first, then planned from (0, 0)
  EXPECT_EQ(Lines(sent.end() - 6, sent.end()), (Lines{"STY0", "SYC", "STY175", "SYC", "STY125", "SYCC"}));
  EXPECT_FALSE(bar_->LastMoveUnconfirmed());
}

TEST_F(NDTrackBarTest, ACopyMovesOnFromTheSlotsOfTheFirst) {
  Init();
  bar_->SetStepsIndex(25);
  bar_->SetPosition(PositionOf(3, 0));
  auto* copy = new TNDTrackBar(form_);
  copy->SetParent(form_);
  copy->EditWheelA = new components::shared::TISpinEdit(form_);
  copy->EditWheelB = new components::shared::TISpinEdit(form_);
  copy->Assign(*bar_);
  EXPECT_EQ(copy->Position(), bar_->Position());
  EXPECT_EQ(copy->Max(), 36);
  EXPECT_DOUBLE_EQ(copy->NDValue(), bar_->NDValue());
  EXPECT_EQ(copy->EditWheelA->Value(), 3);
  EXPECT_EQ(copy->EditWheelB->Value(), 0);
  Received();
  copy->SetPosition(PositionOf(6, 0));  // from (3, 0): gap 5 >= forwardA 3, clockwise
  EXPECT_EQ(Received(), (Lines{"STY75", "SYC"}));
  EXPECT_FALSE(copy->LastMoveUnconfirmed());  // its replies were counted
}

TEST_F(NDTrackBarTest, EitherBarOfACopyMayGoFirst) {
  Init();
  const int three = PositionOf(3, 0);
  const int six = PositionOf(6, 0);
  bar_->SetPosition(three);
  auto* copy = new TNDTrackBar(form_);
  copy->SetParent(form_);
  copy->Assign(*bar_);

  // The first going leaves the copy its replies.
  delete bar_;
  bar_ = nullptr;
  copy->SetPosition(six);
  EXPECT_FALSE(copy->LastMoveUnconfirmed());

  // A copy of the copy that goes first leaves nobody hearing them.
  auto* second = new TNDTrackBar(form_);
  second->SetParent(form_);
  second->Assign(*copy);
  delete second;
  EXPECT_FALSE(motor1_->OnNewYData);
}

}  // namespace
}  // namespace tablix
