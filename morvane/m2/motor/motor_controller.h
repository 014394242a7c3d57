// TMotorController: what the table and wheel motors ask of a motor
// controller, axis X being the translation table and axis Y the motor of the
// two filter wheels. Two kinds exist: TMotorController0 (serial_controller.h),
// one older serial controller per axis, and TMotorController1
// (usb_controller.h), the two-axis controller reached through the Motor1
// library. Each axis object makes its own controller (MakeMotorController,
// controller_choice.h), opens it with its axis number and then uses only the
// operations of its axis. Every operation here does nothing and answers
// false, 0 or -1; the kinds override what they do.
//
// Failures to carry a command or a reply throw xCOMM when the caller asks
// (fThrow), else answer false. All runs on the GUI thread but the move
// watcher (motor_waits.h), which the controller owns and ends before it goes.
#pragma once

#include <cstdint>

#include "morvane/m2/motor/motor_waits.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/windef.h"

class TWindow;

enum MotorControllerTypeEnum { MotorControllerType0 = 0, MotorControllerType1 = 1 };
enum MotorTypeEnum { MotorTypeOld = 0, MotorTypeNew = 1 };

// One axis's place in the serial controllers' slot table.
struct MotorInfo {
  bool isInstalled = false;
  std::int32_t COMPort = 0;  // n of "COMn"
  HANDLE hComm = INVALID_HANDLE_VALUE;
};

class TMotorController : public TEventHandler {
 public:
  explicit TMotorController(TWindow* parent) : Parent(parent) {}
  ~TMotorController() override = default;
  TMotorController(const TMotorController&) = delete;
  TMotorController& operator=(const TMotorController&) = delete;

  MotorControllerTypeEnum MotorControllerType = MotorControllerType0;
  MotorTypeEnum MotorType = MotorTypeOld;
  TWindow* Parent;  // the M² control bar; not owned

  virtual bool isInstalled() { return false; }
  virtual bool Open(int who) {
    (void)who;
    return false;
  }
  virtual bool Close() { return false; }
  virtual bool Read(char* str, int NumberToRead, bool fThrow) {
    (void)str;
    (void)NumberToRead;
    (void)fThrow;
    return false;
  }
  virtual bool Write(const char* str, bool fThrow) {
    (void)str;
    (void)fThrow;
    return false;
  }
  virtual void ResetController() {}
  virtual bool ClearCommError() { return false; }
  virtual bool PurgeComm() { return false; }
  virtual bool wasPowerOff() { return false; }

  virtual bool isMovingX() { return false; }
  virtual void WaitMovingX(TWindow* postto) { (void)postto; }
  virtual void AbortWaitMovingX() {}
  virtual void StopMovingX() {}
  virtual void GoTo(int loc) { (void)loc; }
  virtual void GoToFarLimit() {}
  virtual void GoToNearLimit() {}
  virtual void SetBrakeHoldX(int brakehold) { (void)brakehold; }
  virtual void SetFirstRateX(int firstrate) { (void)firstrate; }
  virtual void SetRateX(int rate) { (void)rate; }
  virtual void SetSlopeX(double slope) { (void)slope; }
  virtual int GetPositionX() { return 0; }
  virtual void SetPositionX(int position) { (void)position; }
  virtual int SpotCheckPositionX() { return -1; }
  virtual bool AtFarLimit() { return false; }
  virtual bool AtNearLimit() { return false; }

  virtual bool isMovingY() { return false; }
  virtual void WaitMovingY(TWindow* postto) { (void)postto; }
  virtual void AbortWaitMovingY() {}
  virtual void StopMovingY() {}
  virtual void StepCCW(int stepsize) { (void)stepsize; }
  virtual void StepCW(int stepsize) { (void)stepsize; }
  virtual void SetBrakingY(bool braking) { (void)braking; }
  virtual void SetBrakeHoldY(int brakehold) { (void)brakehold; }
  virtual void SetFirstRateY(int firstrate) { (void)firstrate; }
  virtual void SetRateY(int rate) { (void)rate; }
  virtual void SetSlopeY(double slope) { (void)slope; }
  virtual void SetStepSize(int stepsize) { (void)stepsize; }
  virtual void Home() {}
  virtual void SetPositionY(int position) { (void)position; }
};
