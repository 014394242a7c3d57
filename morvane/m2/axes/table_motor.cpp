/*
 * Drives the translation table: finds its controller, fixes the step counter against the limit
 * switches, and moves and stops the table. InitMotor establishes ZCalStep and ZMinStep, the
 * counter values of the far and near limits, and Stopped later uses them to correct the counter.
 * Limit moves during initialisation are waited for here, while GoTo returns once the move is under
 * way and leaves its end to WaitMovingX. Communication errors are caught in the methods that
 * callers use and become a result, not an exception.
 */
#include "morvane/m2/axes/table_motor.h"

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/motor_tuning.h"
#include "morvane/m2/motor/axis_waits.h"
#include "morvane/m2/motor/window_handle.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"
#include "platform/win/timer.h"

using morvane::m2::Axis;
using morvane::m2::WaitEnd;

namespace {

// The 24-bit position counter wraps below 0 to this (and below).
constexpr std::int32_t kCounterTop = 16777215;
// Settling time after a move command, before the table is asked whether it moves.
constexpr DWORD kSettleMs = 100;

void ShowNotResponding() {
  MessageBox(nullptr, "Translation Table Motor Not Responding.\nThe Translation Table will be Disabled.",
             "Motor Controller Error", MB_OK | MB_ICONEXCLAMATION);
}

struct MotionDefaults {
  std::int32_t first_rate, rate;
  double slope;
  std::int32_t brake_hold;
};

// The controller type is tested first, so the motor type counts just for the other controllers.
MotionDefaults DefaultsFor(const TMotorController& controller) {
  if (controller.MotorControllerType == MotorControllerType0) return {1, 20, 200.0, 5};
  if (controller.MotorType == MotorTypeNew) return {400, 2500, 1.0, 5};
  return {22, 550, 1.0, 5};
}

}  // namespace

TMotorX::TMotorX(TWindow* parent) : TMotor(parent) { CheckRegistry(); }

void TMotorX::CheckRegistry() {
  morvane::m2::ReadTuning(
      {{"FastStart", &FastStart}, {"FIRSTRATE_X", &FIRSTRATE_X}, {"RATE_X", &RATE_X}, {"BRAKEHOLD_X", &BRAKEHOLD_X}},
      {{"SLOPE_X", &SLOPE_X}});
}

void TMotorX::FindController() {
  const morvane::m2::CursorShown starting(IDC_APPSTARTING);
  TMotor::FindController();
  try {
    MotorController->Open(0);
  } catch (const xCOMM&) {
    // The first command will fail again and say so.
  }
  // These replace whatever the constructor read from the registry; InitMotor reads it again, so
  // the overrides still win.
  const MotionDefaults defaults = DefaultsFor(*MotorController);
  FIRSTRATE_X = defaults.first_rate;
  RATE_X = defaults.rate;
  SLOPE_X = defaults.slope;
  BRAKEHOLD_X = defaults.brake_hold;
}

void TMotorX::StartPositionTimer() {
  SetTimer(morvane::m2::WindowHandle(Parent), kPositionTimer, kPositionTimerMs, nullptr);
}

void TMotorX::StopPositionTimer() { KillTimer(morvane::m2::WindowHandle(Parent), kPositionTimer); }

// On entry calibrate asks for a calibration; for an installed motor it comes back as whether the
// table is usable. The return value says something else: whether the counter wrapped below 0
// during the run.
bool TMotorX::InitMotor(int& zcalstep, int& zminstep, int& steprate, bool& calibrate, bool release, TWindow* postto) {
  CheckRegistry();
  const morvane::m2::CursorShown waiting(IDC_WAIT);
  bool wrapped = false;
  if (!isInstalled()) {
    ZCalStep = 0;
    ZMinStep = 0;
    StopPositionTimer();
    return wrapped;
  }
  StartPleaseWait(calibrate, "Initializing Translation Table.\n\nPlease Wait.");
  StartPositionTimer();
  bool usable = false;
  try {
    usable = Calibrate(zcalstep, zminstep, steprate, calibrate, release, postto, wrapped);
  } catch (const xCOMM&) {
    usable = false;
  }
  ClosePleaseWait();
  calibrate = usable;
  StopPositionTimer();
  return wrapped;
}

bool TMotorX::Calibrate(int& zcalstep, int& zminstep, int& steprate, bool calibrate, bool release, TWindow* postto,
                        bool& wrapped) {
  TMotorController& c = *MotorController;
  // A nonzero steprate replaces the rate in use; zero asks for that rate to be reported back.
  if (steprate != 0) {
    RATE_X = steprate;
  } else {
    steprate = RATE_X;
  }
  if (c.wasPowerOff()) c.Open(0);
  c.SetFirstRateX(FIRSTRATE_X);
  c.SetRateX(RATE_X);
  c.SetSlopeX(SLOPE_X);
  c.SetBrakeHoldX(BRAKEHOLD_X);

  // A nonzero FastStart skips the run to the far limit, and the caller's zcalstep is then taken as
  // it is.
  const bool far_run = calibrate && FastStart == 0;
  if (far_run) {
    SetPleaseWaitCaption("Move To Calibration Point...");
    c.GoToFarLimit();
    Sleep(kSettleMs);
    // A table already at the limit does not move, so there is nothing to wait for.
    if (c.isMovingX() && !WaitLimitMove()) return false;
    ZCalStep = zcalstep;
    c.SetPositionX(ZCalStep);
  }

  SetPleaseWaitCaption("Move To Start Point...");
  c.GoToNearLimit();
  Sleep(kSettleMs);
  // A released table is handed to WaitMovingX while it still moves, and the steps below that set
  // the near-limit position are skipped.
  if (release) {
    if (c.isMovingX()) {
      c.WaitMovingX(postto);
      return true;
    }
  } else if (c.isMovingX()) {
    if (!WaitLimitMove()) return false;
  } else if (!calibrate && postto) {
    // The table already stands at the limit, so no move will end; the stop message is posted here
    // for a window that expects one.
    PostMessage(morvane::m2::WindowHandle(postto), morvane::m2::kReturnMessage, morvane::m2::kStopMove, 0);
  }

  if (far_run) {
    ZMinStep = c.GetPositionX();
    // The near limit must read lower than the far one. With ZCalStep 10000 and a reading of
    // 16777000, ZCalStep grows by 215 to 10215 and the near limit becomes 0.
    if (ZMinStep > ZCalStep) {
      // The counter went below 0 on the way down and wrapped to the top.
      ZCalStep += kCounterTop - ZMinStep;
      zcalstep = ZCalStep;
      ZMinStep = 0;
      c.SetPositionX(0);
      wrapped = true;
    }
    zminstep = ZMinStep;
  } else {
    ZCalStep = zcalstep;
    if (calibrate && FastStart != 0) {
      ZMinStep = FastStart;
      zminstep = FastStart;
    } else {
      zminstep = ZMinStep;
    }
    c.SetPositionX(ZMinStep);
  }
  return true;
}

bool TMotorX::WaitLimitMove() {
  switch (morvane::m2::WaitStanding(*MotorController, Axis::kX, morvane::m2::kTableMoveLimitMs, CancelFlag())) {
    case WaitEnd::kDone:
      return true;
    case WaitEnd::kCancelled:
      // A cancelled wait leaves the table moving, so it is stopped here.
      MotorController->StopMovingX();
      return false;
    case WaitEnd::kTimedOut:  // told to stop already
      ShowNotResponding();
      return false;
  }
  return false;
}

// True means that the move was commanded, not that the table has arrived.
bool TMotorX::GoTo(int zlocstep, TWindow* postto) {
  if (!isInstalled()) return false;  // nothing would move, and no end would ever come
  TMotorController& c = *MotorController;
  const morvane::m2::CursorShown waiting(IDC_WAIT);
  try {
    c.ClearCommError();
    c.PurgeComm();
    c.GoTo(zlocstep);
    Sleep(kSettleMs);
    c.WaitMovingX(postto);
    StartPositionTimer();
  } catch (const xCOMM&) {
    return false;
  }
  return true;
}

bool TMotorX::Stop(int& zlocstep) {
  if (!isInstalled()) return true;
  TMotorController& c = *MotorController;
  bool stood = true;
  try {
    if (c.isMovingX()) stood = morvane::m2::StopAndWait(c, Axis::kX, morvane::m2::kStopLimitMs);
  } catch (const xCOMM&) {
    return false;
  }
  if (!stood) ShowNotResponding();
  // The position is read even after a timed-out stop, so the caller gets the latest one known
  // along with the false result.
  zlocstep = Stopped();
  return stood;
}

int TMotorX::Stopped() {
  if (!isInstalled()) return 1;
  TMotorController& c = *MotorController;
  try {
    int p = c.GetPositionX();
    // At a limit the known position outranks the counter, which is rewritten to agree with it.
    // Should both limits report, the near one decides.
    if (c.AtFarLimit()) {
      p = ZCalStep;
      c.SetPositionX(ZCalStep);
    }
    if (c.AtNearLimit()) {
      p = ZMinStep;
      c.SetPositionX(ZMinStep);
    }
    // Stored after the last query, so a failure on the way leaves the earlier position to be
    // returned.
    last_position_ = p;
  } catch (const xCOMM&) {
    // The controller did not answer: the last position known.
  }
  return last_position_;
}
