// The waits of the table and wheel motors for an axis to stand, with the
// limits they share (motor_waits.h): a table move may take up to kTableMoveLimitMs, a turn of
// the wheels up to kWheelMoveLimitMs, a stop up to kStopLimitMs. Every wait
// pumps the GUI thread's messages (motor_waits.h) and ends at its limit, so a
// controller that never reports the end of a move cannot hang the program.
//
//   switch (morvane::m2::WaitStanding(*controller, Axis::kX, kTableMoveLimitMs, &param.CancelFlag)) {
//     case WaitEnd::kCancelled: controller->StopMovingX(); return false;
//     case WaitEnd::kTimedOut: ... "Translation Table Motor Not Responding." ...; return false;
//     case WaitEnd::kDone: break;
//   }
#pragma once

#include <atomic>

#include "morvane/m2/motor/motor_controller.h"
#include "morvane/m2/motor/motor_waits.h"

namespace morvane::m2 {

enum class Axis { kX, kY };  // the table, the filter wheels

// Waits while the axis moves, for at most `limit_ms`, ending early once
// `*cancel` is true. At the limit the axis is told to stop (what every
// caller does then) before kTimedOut returns; a cancel leaves it to the
// caller.
WaitEnd WaitStanding(TMotorController& controller, Axis axis, DWORD limit_ms,
                     const std::atomic<bool>* cancel = nullptr);

// Tells the axis to stop and waits for it to stand, for at most `limit_ms`;
// false when it still moves.
bool StopAndWait(TMotorController& controller, Axis axis, DWORD limit_ms = kStopLimitMs);

}  // namespace morvane::m2
