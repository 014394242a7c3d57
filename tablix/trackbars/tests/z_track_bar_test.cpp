// The table's slider on the bench's controller: calibration, moves, the end
// of a move at the limits, and the time limit of a waited move.
#include "tablix/trackbars/z_track_bar.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/vcl/timer.h"
#include "tablix/motion/msg_form.h"
#include "components/shared/registry/reg_util.h"
#include "tablix/trackbars/tests/bench_fixture.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace tablix {
namespace {

using Lines = std::vector<std::string>;

class ZTrackBarTest : public tablix_test::BenchTest {
 protected:
  ZTrackBarTest() {
    spin_ = new components::shared::TDSpinEdit(form_);
    spin_->SetParent(form_);
    bar_ = new TZTrackBar(form_);
    bar_->SetParent(form_);
    bar_->SpinEdit = spin_;
    bar_->SetNewMotor(motor1_);
    bar_->OnFarLimit = [this](vcl::TObject*) { ++far_; };
    bar_->OnNearLimit = [this](vcl::TObject*) { ++near_; };
    form_->FinishLoading();
    Received();
  }
  // Calibrates with the far limit at `cal` mm; the bench's limits are 400 mm apart.
  void Calibrate(double cal) {
    bar_->SetZCal(cal);
    bool calibrate = true;
    ASSERT_TRUE(bar_->InitMotor(calibrate, false));
    ASSERT_TRUE(calibrate);
  }

  components::shared::TDSpinEdit* spin_;
  TZTrackBar* bar_;
  int far_ = 0;
  int near_ = 0;
};

TEST_F(ZTrackBarTest, CalibrationRunsToBothLimits) {
  Calibrate(420);
  EXPECT_EQ(Received(), (Lines{"MXT", "T?", "FX400", "RX2500", "SX1", "BHX5", "GXC", "ATX21000", "GXCC"}));
  EXPECT_EQ(bar_->Max(), 21000);
  EXPECT_EQ(bar_->Min(), 1000);  // the near-limit reading
  EXPECT_DOUBLE_EQ(bar_->ZMin(), 20.0);
  EXPECT_DOUBLE_EQ(spin_->MinValue(), 20.0);
  EXPECT_TRUE(bar_->Initialized());
}

TEST_F(ZTrackBarTest, ACounterBelowZeroIsErrorThree) {
  bar_->SetZCal(300);  // Max 15000, the near limit 20000 steps below
  bool calibrate = true;
  try {
    bar_->InitMotor(calibrate, false);
    FAIL() << "no error";
  } catch (const ETableError& error) {
    EXPECT_EQ(error.Code, 3);
  }
  EXPECT_FALSE(calibrate);
  EXPECT_FALSE(bar_->Initialized());
  EXPECT_EQ(bar_->Min(), 0);
  EXPECT_EQ(bar_->Max(), 15000 + 16777215 - (16777216 - 5000));
  EXPECT_EQ(Received().back(), "ATX0");
}

TEST_F(ZTrackBarTest, FastStartSkipsTheFarLimit) {
  components::shared::TRegUtil reg(nullptr);
  reg.BaseKey = "SOFTWARE\\Quorveld\\Debug\\ZTrackBar";
  reg.WriteInteger("FastStart", 12000);
  Calibrate(420);
  const Lines sent = Received();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GXC"), 0);
  EXPECT_EQ(bar_->Min(), 12000);
  EXPECT_EQ(sent, (Lines{"MXT", "T?", "FX400", "RX2500", "SX1", "BHX5", "GXCC", "ATX12000"}));
}

TEST_F(ZTrackBarTest, CancelDuringTheFarRunHaltsTheTable) {
  motor().SetSpeedUp(1);  // the user's timer must find the table on its way
  bar_->SetZCal(420);
  // The user presses Cancel in the progress window once the table runs.
  auto* user = new vcl::TTimer(form_);
  user->SetInterval(300);
  user->SetOnTimer([&](vcl::TObject*) {
    if (!motor().Moving(sim::MotorAxis::kX)) return;
    for (int i = 0; i < bar_->ComponentCount(); ++i) {
      if (auto* window = dynamic_cast<TMsgForm*>(bar_->Components(i))) window->CancelButtonClick(window->CancelButton);
    }
  });
  user->SetEnabled(true);
  bool calibrate = true;
  try {
    bar_->InitMotor(calibrate, false);
    FAIL() << "no error";
  } catch (const ETableError& error) {
    EXPECT_EQ(error.Code, 1);
  }
  user->SetEnabled(false);
  EXPECT_FALSE(calibrate);
  EXPECT_FALSE(bar_->Initialized());
  const Lines sent = Received();
  EXPECT_EQ(sent.back(), "HX");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GXCC"), 0);
  EXPECT_TRUE(PumpUntil([&] { return !motor().Moving(sim::MotorAxis::kX); }));  // halted, not at a limit
  EXPECT_FALSE(bar_->AtFarLimit());
}

TEST_F(ZTrackBarTest, WithoutAControllerIsErrorZeroAndMovesNothing) {
  TZTrackBar lone(form_);
  bool calibrate = true;
  try {
    lone.InitMotor(calibrate, false);
    FAIL() << "no error";
  } catch (const ETableError& error) {
    EXPECT_EQ(error.Code, 0);
  }
  bar_->TableGoTo(5000, false);  // not initialised
  EXPECT_EQ(Received(), Lines{});
}

TEST_F(ZTrackBarTest, AMoveBeyondMaxStopsAtTheFarLimitAndAgainWhenAskedAgain) {
  Calibrate(420);
  Received();
  bar_->SetZPosition(bar_->ZMax() + 100);
  EXPECT_EQ(bar_->Position(), 21000);
  ASSERT_TRUE(PumpUntil([&] { return far_ == 1; }));
  Lines sent = Received();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "HX");
  EXPECT_EQ(sent[1], "GX21000");
  EXPECT_EQ(sent.back(), "ATX21000");  // the counter set to Max at the far limit
  EXPECT_EQ(bar_->Position(), 21000);
  EXPECT_DOUBLE_EQ(spin_->Value(), 420.0);
  EXPECT_TRUE(bar_->AtFarLimit());

  // The same position again still moves the table.
  bar_->SetZPosition(420);
  sent = Received();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], "GX21000");
  ASSERT_TRUE(PumpUntil([&] { return far_ == 2; }));
}

TEST_F(ZTrackBarTest, AMoveInsideTheRangeEndsWhereTheControllerSays) {
  Calibrate(420);
  bar_->SetZPosition(200);
  ASSERT_TRUE(PumpUntil([&] { return !bar_->GetMoving() && spin_->Enabled(); }));
  EXPECT_EQ(bar_->Position(), 10000);
  EXPECT_DOUBLE_EQ(spin_->Value(), 200.0);
  EXPECT_EQ(far_ + near_, 0);
  EXPECT_EQ(motor().TableSteps(), 10000 - 1000);  // from the near limit, which counts as Min
}

// The spin buttons let go at the end of the range drive the table there,
// though the value they show stays the same.
TEST_F(ZTrackBarTest, ReleasingTheSpinButtonsAtAnEndDrivesTheTableThere) {
  form_->SetBounds(100, 100, 400, 120);
  spin_->SetBounds(10, 10, 100, 24);
  bar_->SetBounds(10, 40, 300, 36);
  form_->Show();
  Calibrate(420);
  bar_->SetZPosition(420);
  ASSERT_TRUE(PumpUntil([&] { return !bar_->GetMoving() && spin_->Enabled(); }));
  ASSERT_EQ(bar_->Position(), bar_->Max());
  Received();

  components::shared::TTimerSpeedButton* up = spin_->Button()->UpButton();
  testing_kit::MoveTo(spin_->Button()->Handle(), POINT{up->Left() + up->Width() / 2, up->Top() + up->Height() / 2});
  testing_kit::PressButton();
  testing_kit::ReleaseButton();
  testing_kit::PumpWaiting();
  ASSERT_TRUE(PumpUntil([&] { return !bar_->GetMoving() && spin_->Enabled(); }));
  const Lines sent = Received();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "GX21000"), sent.end());
  EXPECT_DOUBLE_EQ(spin_->Value(), 420.0);
}

TEST_F(ZTrackBarTest, ACopyTakesOverTheControllerAndTheMove) {
  Calibrate(420);
  auto* copy = new TZTrackBar(form_);
  copy->SetParent(form_);
  copy->SpinEdit = new components::shared::TDSpinEdit(form_);
  int copy_far = 0;
  copy->OnFarLimit = [&](vcl::TObject*) { ++copy_far; };
  bar_->SetZPosition(200);  // still moving when copied
  copy->Assign(*bar_);
  EXPECT_TRUE(copy->Initialized());
  EXPECT_EQ(copy->Min(), 1000);
  EXPECT_EQ(copy->Max(), 21000);
  EXPECT_DOUBLE_EQ(copy->SpinEdit->Value(), 200.0);
  ASSERT_TRUE(PumpUntil([&] { return !copy->GetMoving() && copy->Position() == 10000; }));

  // The copy now hears the X replies: its waited commands end on them.
  Received();
  copy->SetZPosition(copy->ZMax() + 50);
  ASSERT_TRUE(PumpUntil([&] { return copy_far == 1; }));
  EXPECT_EQ(Received().back(), "ATX21000");
}

// The controller's replies come through the message loop, also while a bar
// goes and ends its watch; they must never reach a bar that has gone.
TEST_F(ZTrackBarTest, EitherBarOfACopyMayGoFirst) {
  Calibrate(420);
  auto* copy = new TZTrackBar(form_);
  copy->SetParent(form_);
  int copy_far = 0;
  copy->OnFarLimit = [&](vcl::TObject*) { ++copy_far; };
  bar_->SetZPosition(200);
  copy->Assign(*bar_);
  ASSERT_TRUE(PumpUntil([&] { return !copy->GetMoving() && copy->Position() == 10000; }));

  // The first going leaves the copy the replies its waited commands end on.
  delete bar_;
  bar_ = nullptr;
  copy->SetZPosition(copy->ZMax() + 50);
  ASSERT_TRUE(PumpUntil([&] { return copy_far == 1; }));

  // A copy of the copy that goes first leaves nobody hearing them, and the
  // next move's replies find no bar that has gone.
  auto* second = new TZTrackBar(form_);
  second->SetParent(form_);
  second->Assign(*copy);
  delete second;
  EXPECT_FALSE(motor1_->OnNewXData);
  copy->SetZPosition(200);
  ASSERT_TRUE(PumpUntil([&] { return !copy->GetMoving() && copy->Position() == 10000; }));
}

}  // namespace
}  // namespace tablix
