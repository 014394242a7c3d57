// The translation table against the bench's controller through the Motor1
// library, on the virtual clock: calibration against the limit switches with
// the counter's wrap, the start-point preset, the run rate, the limit
// re-sync of a stop, the bounded waits, Cancel, and a table without a
// controller.
#include "morvane/m2/axes/table_motor.h"

#include <gtest/gtest.h>

#include "morvane/m2/axes/tests/axes_fixture.h"
#include "morvane/m2/motor/motor_waits.h"

namespace axes_test {
namespace {

using motor_test::Received;
using sim::MotorAxis;

// A table of 5000 steps (50 to 150 mm at 50 steps per mm), standing in the middle.
sim::BenchSettings FiveThousandSteps(int type = 9900) {
  sim::BenchSettings settings;
  settings.table.near_limit_mm = 50;
  settings.table.far_limit_mm = 150;
  settings.table.steps_per_mm = 50;
  settings.bench.table_position_mm = 100;
  settings.motor.type = type;
  return settings;
}

class TableMotorTest : public AxesTest {
 protected:
  explicit TableMotorTest(int type = 9900) : AxesTest(FiveThousandSteps(type)), table_(bar()) {}

  void Find() {
    table_.FindController();
    ASSERT_TRUE(table_.isInstalled());
    Commands();
  }

  // Calibrates with the far limit taken as `zcal` steps; the wrap result.
  bool Calibrate(int zcal = 1000) {
    zcal_ = zcal;
    calibrate_ = true;
    return table_.InitMotor(zcal_, zmin_, rate_, calibrate_, false, bar());
  }

  // Moves the clock until the table stands, then on to each deadline some
  // thread waits for, until the move watcher has reported one more end than
  // `ends_before` (counted before the move began: the report may come at once).
  void AwaitMoveEnd(int ends_before) {
    while (motor().Moving(MotorAxis::kX)) bench_.time().Advance(50);
    ASSERT_TRUE(Await([&] {
      if (const std::optional<std::uint64_t> next = bench_.time().clock().NextWaitDeadline()) {
        bench_.time().clock().AdvanceTo(*next);
      }
      return MoveEnds() > ends_before;
    }));
  }

  TMotorX table_;
  int zcal_ = 0;
  int zmin_ = -1;
  int rate_ = 0;
  bool calibrate_ = false;
};

// The far limit is taken as 1000; 5000 steps down the counter reads
// 2^24 - 4000, so the far limit moves to 1000 + 3999 and the near limit is 0.
TEST_F(TableMotorTest, ACalibrationThatWrapsTheCounterMovesTheFarLimit) {
  Find();
  EXPECT_TRUE(Calibrate(1000));
  EXPECT_TRUE(calibrate_);
  EXPECT_EQ(zcal_, 4999);
  EXPECT_EQ(zmin_, 0);
  EXPECT_EQ(table_.ZCalStep, 4999);
  EXPECT_EQ(table_.ZMinStep, 0);
  EXPECT_EQ(rate_, 2500);  // 0 asked for the run rate
  EXPECT_EQ(motor().TableSteps(), 0);
  EXPECT_EQ(motor().Counter(MotorAxis::kX), 0u);
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"IX", "MX T", "BX 0",  // opened again: the first rate was not held
                                      "FX 400", "RX 2500", "SX 1.00", "BHX 5", "GX C", "ATX 1000", "GX CC", "ATX 0"}));
  EXPECT_TRUE(boxes_.shown().empty());
}

// A far limit that leaves room below: no wrap, the near limit is where the
// counter stands.
TEST_F(TableMotorTest, ACalibrationWithoutWrapKeepsTheCounter) {
  Find();
  EXPECT_FALSE(Calibrate(6000));
  EXPECT_TRUE(calibrate_);
  EXPECT_EQ(zcal_, 6000);
  EXPECT_EQ(zmin_, 1000);
  EXPECT_EQ(motor().Counter(MotorAxis::kX), 1000u);
}

TEST_F(TableMotorTest, AStartPointPresetSkipsTheFarLimitRun) {
  SetTuning("FastStart", 1500);
  Find();
  zcal_ = 4999;
  calibrate_ = true;
  EXPECT_FALSE(table_.InitMotor(zcal_, zmin_, rate_, calibrate_, false, bar()));
  EXPECT_TRUE(calibrate_);
  EXPECT_EQ(zmin_, 1500);
  EXPECT_EQ(table_.ZCalStep, 4999);
  EXPECT_EQ(motor().TableSteps(), 0);
  EXPECT_EQ(motor().Counter(MotorAxis::kX), 1500u);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GX C"), 0);
  EXPECT_EQ(sent.back(), "ATX 1500");
}

TEST_F(TableMotorTest, AStepRateSetsTheRunRateFromThenOn) {
  Find();
  rate_ = 300;
  Calibrate();
  EXPECT_EQ(rate_, 300);
  EXPECT_EQ(table_.RATE_X, 300);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "RX 300"), 1);
  rate_ = 0;
  Calibrate();
  EXPECT_EQ(rate_, 300);
}

// Without calibration and already on the near limit nothing moves: the
// control bar is told the table stands.
TEST_F(TableMotorTest, AnInitialisationThatFindsTheTableStandingSaysSo) {
  Find();
  Calibrate();
  received_.clear();
  bool calibrate = false;
  table_.InitMotor(zcal_, zmin_, rate_, calibrate, false, bar());
  EXPECT_TRUE(calibrate);
  testing_kit::PumpWaiting();
  EXPECT_EQ(received_, (std::vector<Received>{{morvane::m2::kReturnMessage, morvane::m2::kStopMove, 0}}));
}

// With `release` the run down is not waited for; its end comes as kMoveEnded.
TEST_F(TableMotorTest, AReleasedInitialisationReportsTheEndOfItsRun) {
  Find();
  calibrate_ = false;
  zcal_ = 4999;
  EXPECT_FALSE(table_.InitMotor(zcal_, zmin_, rate_, calibrate_, true, bar()));
  EXPECT_TRUE(calibrate_);
  EXPECT_TRUE(motor().Moving(MotorAxis::kX));
  AwaitMoveEnd(0);
  EXPECT_EQ(MoveEnds(), 1);
}

// Wherever the counter says, a stop on a limit switch reports the calibrated
// position and sets the counter to it; a stop between them reports the counter.
TEST_F(TableMotorTest, AStopOnALimitSwitchPutsTheCounterOnTheCalibratedPosition) {
  Find();
  Calibrate();  // far 4999, near 0: the far switch really is at 5000
  ASSERT_TRUE(table_.GoTo(9000, bar()));
  AwaitMoveEnd(0);
  EXPECT_EQ(motor().Counter(MotorAxis::kX), 5000u);
  EXPECT_EQ(table_.Stopped(), 4999);
  EXPECT_EQ(motor().Counter(MotorAxis::kX), 4999u);

  ASSERT_TRUE(table_.GoTo(1000, bar()));
  bench_.time().Advance(500);
  int where = -1;
  EXPECT_TRUE(table_.Stop(where));
  EXPECT_FALSE(motor().Moving(MotorAxis::kX));
  EXPECT_GT(where, 1000);
  EXPECT_LT(where, 4999);
  EXPECT_EQ(static_cast<std::uint32_t>(where), motor().Counter(MotorAxis::kX));
  AwaitMoveEnd(1);  // a stopped move ends as any other

  // Down to the near switch, with the counter off by 7.
  table_.ZMinStep = 7;
  ASSERT_TRUE(table_.GoTo(-100, bar()));
  AwaitMoveEnd(2);
  EXPECT_TRUE(table_.Stop(where));  // standing: nothing to stop
  EXPECT_EQ(where, 7);
  EXPECT_EQ(motor().Counter(MotorAxis::kX), 7u);
}

// A table that never arrives is stopped at 180 s and reported; the table is
// then not usable.
TEST_F(TableMotorTest, ATableThatNeverArrivesIsStoppedAndReported) {
  Find();
  motor().SetFault(sim::MotorFault::kStuckX);
  boxes_.Answer(IDOK);
  const std::uint64_t start = bench_.time().Now();
  Calibrate();
  EXPECT_FALSE(calibrate_);
  EXPECT_GE(bench_.time().Now() - start, morvane::m2::kTableMoveLimitMs);
  EXPECT_LT(bench_.time().Now() - start, morvane::m2::kTableMoveLimitMs + 5000);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Motor Controller Error: Translation Table Motor Not "
                                                 "Responding.\nThe Translation Table will be Disabled."});
  EXPECT_EQ(boxes_.shown()[0].flags, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes_.shown()[0].owner, nullptr);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(sent.back(), "HX");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GX CC"), 0);

  // A stop that is never obeyed ends too, and says so.
  motor().SetFault(sim::MotorFault::kNone);
  ASSERT_TRUE(table_.GoTo(4000, bar()));
  motor().SetFault(sim::MotorFault::kNoAnswer);
  boxes_.Answer(IDOK);
  int where = 0;
  EXPECT_FALSE(table_.Stop(where));
  EXPECT_EQ(boxes_.shown().size(), 2u);
}

TEST_F(TableMotorTest, CancelDuringTheCalibrationStopsTheTableWithoutAMessage) {
  Find();
  CancelAfter(table_, 300);
  Calibrate();
  EXPECT_FALSE(calibrate_);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(sent.back(), "HX");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GX CC"), 0);
  EXPECT_TRUE(boxes_.shown().empty());
}

// No controller answered the search: nothing moves and nothing waits.
TEST_F(TableMotorTest, WithoutAControllerNothingMovesAndNothingWaits) {
  motor().SetFault(sim::MotorFault::kNoAnswer);
  table_.FindController();
  ASSERT_FALSE(table_.isInstalled());
  table_.ZCalStep = 4000;
  table_.ZMinStep = 30;
  for (const bool calibrate : {true, false}) {
    bool c = calibrate;
    zcal_ = 4000;
    EXPECT_FALSE(table_.InitMotor(zcal_, zmin_, rate_, c, false, bar()));
    EXPECT_EQ(c, calibrate);
  }
  EXPECT_EQ(table_.ZCalStep, 0);
  EXPECT_EQ(table_.ZMinStep, 0);
  EXPECT_FALSE(table_.GoTo(1000, bar()));  // no end of the move would ever come
  int where = 55;
  EXPECT_TRUE(table_.Stop(where));
  EXPECT_EQ(where, 55);
  EXPECT_EQ(table_.Stopped(), 1);
  EXPECT_EQ(MoveEnds(), 0);
}

class OlderTableMotorTest : public TableMotorTest {
 protected:
  OlderTableMotorTest() : TableMotorTest(9901) {}
};

// The motion defaults of each controller generation, and a registry value
// that overrides one of them from the next initialisation on.
TEST_F(TableMotorTest, TheNewerControllerHasItsDefaultsAndTheRegistryOverrides) {
  Find();
  EXPECT_EQ(table_.FIRSTRATE_X, 400);
  EXPECT_EQ(table_.RATE_X, 2500);
  EXPECT_EQ(table_.SLOPE_X, 1.0);
  EXPECT_EQ(table_.BRAKEHOLD_X, 5);
  SetTuning("SLOPE_X", 3);
  EXPECT_EQ(table_.SLOPE_X, 1.0);
  Calibrate();
  EXPECT_EQ(table_.SLOPE_X, 3.0);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "SX 3.00"), 1);
}

TEST_F(OlderTableMotorTest, TheOlderControllerHasItsDefaultsAndTheRegistryOverrides) {
  Find();
  EXPECT_EQ(table_.FIRSTRATE_X, 22);
  EXPECT_EQ(table_.RATE_X, 550);
  EXPECT_EQ(table_.SLOPE_X, 1.0);
  EXPECT_EQ(table_.BRAKEHOLD_X, 5);
  SetTuning("SLOPE_X", 3);
  Calibrate();
  EXPECT_EQ(table_.SLOPE_X, 3.0);
  const std::vector<std::string> sent = Commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "SX 3.00"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "FX 22"), 1);
}

}  // namespace
}  // namespace axes_test
