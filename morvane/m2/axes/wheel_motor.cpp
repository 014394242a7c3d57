/*
 * Positions two eight-slot wheels with one motor from remembered slots, since no wheel position is
 * read back here. FindController sets the defaults for the controller's kind, InitMotor lays the
 * registry's values over them, sends them and homes the wheels, and GoTo then turns from the
 * remembered pair to the one asked for. Homing has to succeed before GoTo's step counts mean
 * anything, as WheelA and WheelB start at 0 wherever the wheels stand. An xCOMM thrown while
 * homing or turning is caught here and becomes a false result.
 */
#include "morvane/m2/axes/wheel_motor.h"

#include <algorithm>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/motor_tuning.h"
#include "morvane/m2/motor/axis_waits.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/clock.h"

using morvane::m2::Axis;
using morvane::m2::WaitEnd;

namespace morvane::m2 {

// Slots must be 0..7. From (2,5) to (0,1) at 25 steps a slot, B is 3 slots clockwise of A and has
// 4 more to go, so cw is 7 x 25 = 175; A then backs off 1 slot from B, so ccw is 25.
WheelTurn WheelTurns(int a0, int b0, int a, int b, int steps_per_slot) {
  // Adding 8 first keeps a negative difference from giving a negative remainder: d(1 - 5) is 4,
  // not -4.
  const auto d = [](int x) { return (x + 8) % 8; };
  const int cw21 = d(b0 - a0);  // clockwise slots from A to B before the move
  const int ccw1 = d(a0 - a);
  const int cw1 = d(a - a0);
  const int ccw12 = d(b - a);
  const int cw2 = d(b - b0);
  // With B staying put, A may go clockwise no farther than B. From (1,4) to (6,4) B is 3 slots
  // ahead and the target 5, so A goes 3 slots counter-clockwise instead.
  if (b == b0) {
    // Clockwise would reach B and carry it: go round the other way.
    if (cw1 > cw21) return {0, steps_per_slot * ccw1};
    return {steps_per_slot * cw1, 0};
  }
  // Take A round to B, carry B to its slot, then bring A back alone.
  return {steps_per_slot * (cw21 + cw2), steps_per_slot * ccw12};
}

}  // namespace morvane::m2

namespace {

constexpr DWORD kWheelSettleMs = 100;  // after a move command, before the wheels are asked whether they turn
constexpr std::int32_t kPause = 500;

void ShowWheelNotResponding() {
  MessageBox(nullptr, "Filter Wheel Motor Not Responding.  Filter Wheel Disabled.", "Motor Controller Error",
             MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < 8; }

struct WheelMotionDefaults {
  std::int32_t home_rate, first_rate, rate;
  double slope;
};

// Only the first kind's home rate differs from its first rate by default; Home swaps the two for
// that kind alone.
WheelMotionDefaults WheelDefaultsFor(const TMotorController& controller) {
  if (controller.MotorControllerType == MotorControllerType0) return {40, 3, 5, 180.0};
  if (controller.MotorType == MotorTypeNew) return {70, 70, 120, 0.5};
  return {60, 60, 120, 0.5};
}

// A pause of the registry's, never below nothing.
DWORD PauseMs(std::int32_t ms) { return static_cast<DWORD>(std::max(ms, 0)); }

}  // namespace

TMotorY::TMotorY(TWindow* parent) : TMotor(parent) { CheckRegistry(); }

void TMotorY::CheckRegistry() {
  morvane::m2::ReadTuning({{"PAUSE_Y", &PAUSE_Y}, {"FIRSTRATE_Y", &FIRSTRATE_Y}, {"RATE_Y", &RATE_Y}},
                          {{"SLOPE_Y", &SLOPE_Y}});
}

void TMotorY::FindController() {
  const morvane::m2::CursorShown starting(IDC_APPSTARTING);
  TMotor::FindController();
  TMotorController& c = *MotorController;
  try {
    c.Open(1);  // a serial axis knows its port, and so whether it is installed, once opened
  } catch (const xCOMM&) {
    // The first command will fail again and say so.
  }
  if (!isInstalled()) return;
  // These overwrite what the constructor read from the registry. InitMotor reads it again before
  // sending anything, so registry values win over the defaults; HOMERATE_Y is not among the values
  // read there.
  PAUSE_Y = kPause;
  const WheelMotionDefaults defaults = WheelDefaultsFor(c);
  HOMERATE_Y = defaults.home_rate;
  FIRSTRATE_Y = defaults.first_rate;
  RATE_Y = defaults.rate;
  SLOPE_Y = defaults.slope;
  c.ResetController();
}

bool TMotorY::InitMotor(int stepsindex, int homeoffset, bool& calibrate) {
  const morvane::m2::CursorShown waiting(IDC_WAIT);
  CheckRegistry();
  StepsIndex = stepsindex;
  HomeOffset = homeoffset;
  if (!isInstalled()) return true;
  TMotorController& c = *MotorController;
  StartPleaseWait(calibrate, "Initializing Filter Wheel.  \n\nPlease Wait.");
  SetPleaseWaitCaption("Close Shutter...");
  try {
    if (c.wasPowerOff()) c.Open(1);
    c.SetFirstRateY(FIRSTRATE_Y);
    c.SetRateY(RATE_Y);
    c.SetSlopeY(SLOPE_Y);
    c.SetBrakingY(false);
    // Up to here calibrate meant whether to offer Cancel; from here it carries the result of
    // homing.
    calibrate = Home();
  } catch (const xCOMM&) {
    calibrate = false;
  }
  ClosePleaseWait();
  return true;
}

bool TMotorY::Home() {
  const morvane::m2::CursorShown waiting(IDC_WAIT);
  if (!isInstalled()) return true;
  TMotorController& c = *MotorController;
  const bool serial = c.MotorControllerType == MotorControllerType0;
  try {
    if (serial) c.SetFirstRateY(HOMERATE_Y);
    c.SetStepSize(StepsIndex);
    c.Home();
    WheelA = 0;
    WheelB = 0;
    Sleep(kWheelSettleMs);
    if (c.isMovingY()) {
      switch (morvane::m2::WaitStanding(c, Axis::kY, morvane::m2::kWheelMoveLimitMs, CancelFlag())) {
        case WaitEnd::kDone:
          break;
        case WaitEnd::kCancelled:
          if (!serial) morvane::m2::StopAndWait(c, Axis::kY);
          return false;
        case WaitEnd::kTimedOut:  // told to stop already
          ShowWheelNotResponding();
          return false;
      }
    }
    if (serial) c.SetFirstRateY(FIRSTRATE_Y);
    if (HomeOffset != 0) {
      c.StepCW(HomeOffset);
      Sleep(kWheelSettleMs);
      if (!WaitTurn()) return false;
    }
    // Zeroed after the offset turn, so that the controller's position 0 is slot 0 rather than the
    // home mark.
    c.SetPositionY(0);
  } catch (const xCOMM&) {
    return false;
  }
  return true;
}

// No cancel flag is passed, so Cancel can end the home move but not the offset turn or a GoTo.
bool TMotorY::WaitTurn() {
  if (morvane::m2::WaitStanding(*MotorController, Axis::kY, morvane::m2::kWheelMoveLimitMs) == WaitEnd::kDone) {
    return true;
  }
  ShowWheelNotResponding();
  return false;
}

bool TMotorY::GoTo(int wheelA, int wheelB) {
  if (!isInstalled()) return true;
  if (!ValidSlot(wheelA) || !ValidSlot(wheelB)) return false;
  TMotorController& c = *MotorController;
  const morvane::m2::WheelTurn turn = morvane::m2::WheelTurns(WheelA, WheelB, wheelA, wheelB, StepsIndex);
  bool arrived = true;
  try {
    const morvane::m2::CursorShown waiting(IDC_WAIT);  // restored before the pause below
    c.ClearCommError();
    c.PurgeComm();
    // The clockwise turn must come first: it leaves A against B with B on its slot, and the
    // counter-clockwise count is measured from there.
    if (turn.cw != 0) {
      c.StepCW(turn.cw);
      Sleep(kWheelSettleMs);
      arrived = WaitTurn();
      // Half the settling pause, 250 ms by default, before the motor reverses; a single turn skips
      // it.
      if (arrived && turn.ccw != 0) Sleep(PauseMs(PAUSE_Y / 2));
    }
    if (arrived && turn.ccw != 0) {
      c.StepCCW(turn.ccw);
      Sleep(kWheelSettleMs);
      arrived = WaitTurn();
    }
    if (arrived) {
      WheelA = wheelA;
      WheelB = wheelB;
    }
  } catch (const xCOMM&) {
    arrived = false;
  }
  // Waited after a failure too, and when the pair was already set.
  Sleep(PauseMs(PAUSE_Y));
  return arrived;
}
