// An axis's waits to stand, through the USB controller against the bench on
// the virtual clock: each ends at its limit with the axis told to stop, and a
// stuck axis never holds the program.
#include "morvane/m2/motor/axis_waits.h"

#include <functional>

#include <gtest/gtest.h>

#include "morvane/m2/motor/controller_choice.h"
#include "morvane/m2/motor/tests/motor_fixture.h"

namespace motor_test {
namespace {

using morvane::m2::Axis;
using morvane::m2::WaitEnd;
using morvane::m2::WaitStanding;

class AxisWaitsTest : public MotorTest {
 protected:
  std::unique_ptr<TMotorController> Make() {
    std::unique_ptr<TMotorController> made = morvane::m2::MakeMotorController(bar());
    EXPECT_EQ(made->MotorControllerType, MotorControllerType1);
    made->Open(0);
    made->Open(1);
    motor().TakeReceived();
    return made;
  }
  std::vector<std::string> Sent() { return motor().TakeReceivedText(sim::MotorFront::kUsb); }
};

TEST_F(AxisWaitsTest, AStuckAxisIsToldToStopAtItsLimit) {
  const struct {
    const char* what;
    sim::MotorFault fault;
    Axis axis;
    std::function<void(TMotorController&)> move;
    DWORD limit;
    const char* stop;
  } kCases[] = {
      {"table", sim::MotorFault::kStuckX, Axis::kX, [](TMotorController& c) { c.GoToFarLimit(); },
       morvane::m2::kTableMoveLimitMs, "HX"},
      {"wheels", sim::MotorFault::kStuckY, Axis::kY, [](TMotorController& c) { c.StepCW(120); },
       morvane::m2::kWheelMoveLimitMs, "HY"},
  };
  std::unique_ptr<TMotorController> c = Make();
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    motor().SetFault(k.fault);
    k.move(*c);
    Sent();
    const std::uint64_t start = bench_.time().Now();
    EXPECT_EQ(WaitStanding(*c, k.axis, k.limit), WaitEnd::kTimedOut);
    EXPECT_EQ(bench_.time().Now() - start, k.limit);
    EXPECT_EQ(Sent(), std::vector<std::string>{k.stop});
    EXPECT_FALSE(k.axis == Axis::kX ? c->isMovingX() : c->isMovingY());
    motor().SetFault(sim::MotorFault::kNone);
  }
}

TEST_F(AxisWaitsTest, AMoveThatEndsOrACancelEndsTheWaitWithoutAStop) {
  std::unique_ptr<TMotorController> c = Make();
  c->StepCW(120);  // the wheels: under a second
  const std::uint64_t start = bench_.time().Now();
  EXPECT_EQ(WaitStanding(*c, Axis::kY, morvane::m2::kWheelMoveLimitMs), WaitEnd::kDone);
  EXPECT_LT(bench_.time().Now() - start, 5000u);

  std::atomic<bool> cancel{true};
  c->GoToFarLimit();
  EXPECT_EQ(WaitStanding(*c, Axis::kX, morvane::m2::kTableMoveLimitMs, &cancel), WaitEnd::kCancelled);
  EXPECT_TRUE(c->isMovingX());
  Sent();
  EXPECT_TRUE(morvane::m2::StopAndWait(*c, Axis::kX));
  EXPECT_EQ(Sent(), std::vector<std::string>{"HX"});
  EXPECT_FALSE(c->isMovingX());
}

// A controller that never answers still ends every wait: without a
// controller (none found) nothing moves, and a stop of an axis that does not
// stand gives up at its limit.
TEST_F(AxisWaitsTest, WithoutAControllerOrAnAnswerTheWaitsStillEnd) {
  TMotorController none(bar());
  EXPECT_EQ(WaitStanding(none, Axis::kX, morvane::m2::kTableMoveLimitMs), WaitEnd::kDone);
  EXPECT_TRUE(morvane::m2::StopAndWait(none, Axis::kY));

  std::unique_ptr<TMotorController> c = Make();
  motor().SetFault(sim::MotorFault::kStuckY);
  c->StepCCW(120);
  motor().SetFault(sim::MotorFault::kNoAnswer);  // the halt goes unheard
  const std::uint64_t start = bench_.time().Now();
  EXPECT_FALSE(morvane::m2::StopAndWait(*c, Axis::kY));
  EXPECT_EQ(bench_.time().Now() - start, morvane::m2::kStopLimitMs);
}

}  // namespace
}  // namespace motor_test
