// TMotorX: the translation table that carries the camera, on the controller's
// X axis. It calibrates the table against its two limit switches (the far one
// is the calibration point, the near one the start point), moves it to a
// position in motor steps, stops it and reports where it stands; a stop on a
// limit switch puts the counter back on the calibrated position.
//
//   TMotorX table(bar);
//   table.FindController();
//   bool calibrated = true;
//   table.InitMotor(zcal, zmin, steprate, calibrated, false, bar);  // true: the counter wrapped, store zcal
//   table.GoTo(2500, bar);  // the end of the move comes to `bar` as kReturnMessage / kMoveEnded
//
// Every wait is bounded (axis_waits.h): a limit move by kTableMoveLimitMs, a
// stop by kStopLimitMs; a table that does not stand in time is stopped and
// reported "Translation Table Motor Not Responding." Controller failures
// (xCOMM) end in a false result or an uncalibrated table and never leave
// these operations. Positions are motor steps; millimetres are the callers'.
#pragma once

#include <cstdint>

#include "morvane/m2/axes/motor_base.h"

class TMotorX : public TMotor {
 public:
  explicit TMotorX(TWindow* parent);  // reads the registry

  // Finds and opens the controller with the motion defaults of its kind.
  void FindController() override;

  // Initialises the table and, with `calibrate`, runs it to the far limit
  // (unless FastStart presets the start point) and to the near limit. True
  // when the 24-bit counter wrapped on the way down and `zcalstep` was moved
  // to match. `steprate` 0 reads the run rate back, any other sets it.
  // `calibrate` comes back true when the table is usable. With `release` the
  // run to the near limit is not waited for: its end comes to `postto` as
  // kReturnMessage / kMoveEnded.
  bool InitMotor(int& zcalstep, int& zminstep, int& steprate, bool& calibrate, bool release, TWindow* postto);
  // Starts a move; its end comes to `postto` as kReturnMessage / kMoveEnded. False when
  // the controller failed or none is installed (nothing moves, nothing comes).
  bool GoTo(int zlocstep, TWindow* postto);
  // Stops the table and waits for it to stand; `zlocstep` is then where it
  // stands (Stopped). False when it did not stand in time or the controller failed.
  bool Stop(int& zlocstep);
  // Where the table stands after a move, on the calibrated position when on
  // a limit switch; 1 without a controller.
  int Stopped();

  std::int32_t FastStart = 0;  // preset of the start point, steps; 0 none
  std::int32_t FIRSTRATE_X = 0;
  std::int32_t RATE_X = 0;
  double SLOPE_X = 0.0;
  std::int32_t BRAKEHOLD_X = 0;
  std::int32_t ZCalStep = 0;  // the far limit switch, steps
  std::int32_t ZMinStep = 0;  // the near limit switch, steps

  // Timer 3 of the parent window: the control bar shows the moving table with it.
  static constexpr UINT_PTR kPositionTimer = 3;
  static constexpr UINT kPositionTimerMs = 500;

 private:
  void CheckRegistry();
  // Runs the calibration steps under the please-wait dialog; false when the
  // table is not usable (cancelled, not responding).
  bool Calibrate(int& zcalstep, int& zminstep, int& steprate, bool calibrate, bool release, TWindow* postto,
                 bool& wrapped);
  // Waits for a run to a limit switch to end.
  bool WaitLimitMove();
  void StartPositionTimer();
  void StopPositionTimer();

  int last_position_ = 1;  // the last position read; what Stopped says when a read fails
};
