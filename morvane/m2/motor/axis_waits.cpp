/*
 * Maps an axis to its pair of controller calls, so that both waits can share one loop: PumpWhile
 * asks the controller again on each pass whether the axis still moves.
 */
#include "morvane/m2/motor/axis_waits.h"

#include "platform/win/cursor.h"

namespace morvane::m2 {
namespace {

bool Moving(TMotorController& controller, Axis axis) {
  return axis == Axis::kX ? controller.isMovingX() : controller.isMovingY();
}

void Stop(TMotorController& controller, Axis axis) {
  if (axis == Axis::kX) {
    controller.StopMovingX();
  } else {
    controller.StopMovingY();
  }
}

}  // namespace

WaitEnd WaitStanding(TMotorController& controller, Axis axis, DWORD limit_ms, const std::atomic<bool>* cancel) {
  const WaitEnd end = PumpWhile([&] { return Moving(controller, axis); }, limit_ms, cancel, IDC_WAIT);
  if (end == WaitEnd::kTimedOut) Stop(controller, axis);
  return end;
}

bool StopAndWait(TMotorController& controller, Axis axis, DWORD limit_ms) {
  Stop(controller, axis);
  // No cancel flag or cursor is passed, so only standing or the limit ends this wait.
  return PumpWhile([&] { return Moving(controller, axis); }, limit_ms) == WaitEnd::kDone;
}

}  // namespace morvane::m2
