// TMotorController0: the older serial controllers, one per axis and port,
// each speaking the single-axis language: every command a text line ending in
// a carriage return ("P 1200", "+", "C", "G", "F 1", "R 20", "S 200",
// "A 0", "N 25", "/H 1"), answers only to "? P" ("P=%d", 11 bytes) and
// "? B" ("B=%d", 8 bytes: user bit 0 clear on the far limit switch, bit 1 on
// the near one). The controller holds CTS off while its axis moves; raising
// DTR stops it; a pulse on RTS resets it.
//
// Which port each axis uses is the class-wide slot table `Motors`, filled by
// InstallPorts (controller_choice.h reads it from the registry); a slot not
// installed makes an axis without a controller.
//
// The port runs at 9600 baud, 8 data bits, no parity, 1 stop bit, with CTS
// (and DSR) output flow control, DTR and RTS under the program's control, and
// reads that end after 1000 ms with what has come. A write or read that fails
// clears the port's errors and throws xCOMM (or answers false); a failed read
// also shows "COM Read Error" with the system's text. Every wait is bounded:
// a transfer by kTransferLimitMs, a stop by morvane::m2::kStopLimitMs.
#pragma once

#include "morvane/m2/motor/motor_controller.h"
#include "morvane/m2/motor/motor_waits.h"

class TMotorController0 : public TMotorController {
 public:
  explicit TMotorController0(TWindow* parent);
  ~TMotorController0() override;

  static constexpr DWORD kTransferLimitMs = 10000;

  // The slot table: both axes not installed until InstallPorts.
  static MotorInfo Motors[2];
  // Installs the table on port COMn `x_port` and the wheels on `y_port` (1..9).
  static void InstallPorts(int x_port, int y_port);
  // Both slots back to not installed.
  static void UninstallPorts();

  bool isInstalled() override { return Motor.isInstalled; }
  bool Open(int who) override;
  bool Close() override;
  bool Read(char* str, int NumberToRead, bool fThrow) override;
  bool Write(const char* str, bool fThrow) override;
  void ResetController() override;
  bool ClearCommError() override;
  bool PurgeComm() override;

  bool isMovingX() override { return isMoving(); }
  void WaitMovingX(TWindow* postto) override { WaitMoving(postto); }
  void AbortWaitMovingX() override { AbortWaitMoving(); }
  void StopMovingX() override { StopMoving(); }
  void GoTo(int loc) override;
  void GoToFarLimit() override;
  void GoToNearLimit() override;
  void SetFirstRateX(int firstrate) override { SetFirstRate(firstrate); }
  void SetRateX(int rate) override { SetRate(rate); }
  void SetSlopeX(double slope) override { SetSlope(slope); }
  int GetPositionX() override { return GetPosition(); }
  void SetPositionX(int position) override { SetPosition(position); }
  bool AtFarLimit() override { return (UserBits() & 1) == 0; }
  bool AtNearLimit() override { return (UserBits() & 2) == 0; }

  bool isMovingY() override { return isMoving(); }
  void StopMovingY() override { StopMoving(); }
  void StepCCW(int stepsize) override;
  void StepCW(int stepsize) override;
  void SetFirstRateY(int firstrate) override { SetFirstRate(firstrate); }
  void SetRateY(int rate) override { SetRate(rate); }
  void SetSlopeY(double slope) override { SetSlope(slope); }
  void SetStepSize(int stepsize) override;
  void Home() override;
  void SetPositionY(int position) override { SetPosition(position); }

  MotorInfo Motor;  // this axis's copy of its slot, taken by Open
  char buf[32] = {};
  morvane::m2::WaitMoveThreadParamStruct WaitMoveThreadParam;
  morvane::m2::MoveWatcher WaitMoveThread;  // the last move watcher started

 private:
  bool isMoving();
  void WaitMoving(TWindow* postto);
  void AbortWaitMoving();
  void StopMoving();
  int GetPosition();
  void SetFirstRate(int firstrate);
  void SetRate(int rate);
  void SetSlope(double slope);
  void SetPosition(int position);
  // The user bits of "? B"; 3 (no switch pressed) when the answer does not read.
  int UserBits();
  // Formats one command into buf with its carriage return and writes it, throwing.
  void Command(const char* format, int value = 0);

  // The port primitives, on a handle.
  static bool WriteComm(HANDLE port, const char* text, bool fThrow);
  static bool ReadComm(HANDLE port, char* buffer, int n, bool fThrow);
  static void ResetController(HANDLE port);
};
