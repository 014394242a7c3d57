// TMotorController1: the two-axis USB controller, reached only through the
// Motor1 library (motor1_binding.h), which finds the controller, carries the
// commands and replies and keeps its state (moving flags, X position, limit
// switches). Commands go without a line end: "IX", "MX T", "BX 0", "GX 1200",
// "GX C" (far limit), "GX CC" (near limit), "HX", "FX 400", "RX 2500",
// "SX 1.00", "BHX 5", "ATX 0", "ATX?", and for Y "IY", "MY R", "BY 0",
// "STY 25", "SYC", "SYCC", "GYH", "ATY 0", ...
//
// Both axis objects make one; both talk to the one library and controller.
// Its generation (MotorType) comes from the answer to "T?": "9900" the newer,
// "9901" the older. A reply read waits up to kReadLimitMs, pumping; the type
// query and the power-off check ask again until their answer comes, for at
// most kAskLimitMs: a controller that never answers is not taken (Create
// fails) and reads as having lost power (wasPowerOff).
#pragma once

#include <functional>
#include <memory>

#include "morvane/m2/motor/motor1_binding.h"
#include "morvane/m2/motor/motor_controller.h"
#include "morvane/m2/motor/motor_waits.h"

class TMotorController1 : public TMotorController {
 public:
  static constexpr DWORD kReadLimitMs = 1000;
  static constexpr DWORD kAskLimitMs = 5000;
  static constexpr DWORD kAskEveryMs = 10;
  static constexpr DWORD kWatchEveryMs = 100;

  // A controller that answered its type query; null when the library is
  // missing or no answer came.
  static std::unique_ptr<TMotorController1> Create(TWindow* parent);
  ~TMotorController1() override;

  // Class-wide: every USB controller object reports installed once one was made.
  static MotorInfo Motor;
  // The last X start rate this run sent (0 before any); wasPowerOff compares with it.
  static int FirstRateX;

  bool isInstalled() override { return Motor.isInstalled; }
  bool Open(int who) override;
  bool Close() override { return false; }
  bool Read(char* str, int NumberToRead, bool fThrow) override;
  virtual bool ReadX(char* str, int NumberToRead, bool fThrow);
  virtual bool ReadY(char* str, int NumberToRead, bool fThrow);
  bool Write(const char* str, bool fThrow) override;
  bool wasPowerOff() override;

  bool isMovingX() override { return lib_.MovingX(); }
  bool isMovingY() override { return lib_.MovingY(); }
  void WaitMovingX(TWindow* postto) override;
  void AbortWaitMovingX() override { WaitMoveThreadParam.Done.store(true, std::memory_order_release); }
  void StopMovingX() override { Send("HX"); }
  void StopMovingY() override { Send("HY"); }
  void GoTo(int loc) override { Send("GX %d", loc); }
  void GoToFarLimit() override { Send("GX C"); }
  void GoToNearLimit() override { Send("GX CC"); }
  void SetBrakeHoldX(int brakehold) override { Send("BHX %d", brakehold); }
  void SetBrakeHoldY(int brakehold) override { Send("BHY %d", brakehold); }
  void SetBrakingY(bool braking) override { Send(braking ? "BY 1" : "BY 0"); }
  void SetFirstRateX(int firstrate) override;
  void SetFirstRateY(int firstrate) override { Send("FY %d", firstrate); }
  void SetRateX(int rate) override { Send("RX %d", rate); }
  void SetRateY(int rate) override { Send("RY %d", rate); }
  void SetSlopeX(double slope) override { SendSlope("SX %.2f", slope); }
  void SetSlopeY(double slope) override { SendSlope("SY %.2f", slope); }
  int GetPositionX() override { return lib_.CurrentX(); }
  void SetPositionX(int position) override { Send("ATX %d", position); }
  void SetPositionY(int position) override { Send("ATY %d", position); }
  int SpotCheckPositionX() override;
  bool AtFarLimit() override { return lib_.CWX(); }
  bool AtNearLimit() override { return lib_.CCWX(); }
  void SetStepSize(int stepsize) override { Send("STY %d", stepsize); }
  void StepCCW(int stepsize) override;
  void StepCW(int stepsize) override;
  void Home() override { Send("GYH"); }

  char buf[128] = {};
  bool finGetPosition = false;  // never changed: the position query always goes out
  morvane::m2::WaitMoveThreadParamStruct WaitMoveThreadParam;
  morvane::m2::MoveWatcher WaitMoveThread;  // the last move watcher started

 private:
  TMotorController1(TWindow* parent, const Motor1Library& lib);
  // Reads with `form` until a reply comes or kReadLimitMs have passed, pumping.
  bool ReadWith(bool (*form)(char*), char* str, bool fThrow);
  // Reads again (kAskEveryMs apart, for at most kAskLimitMs) until a reply
  // of `form` is `answered`; it is then in buf. False when none came.
  bool AskUntil(bool (*form)(char*), const std::function<bool(const char*)>& answered);
  void Send(const char* format, int value = 0);
  void SendSlope(const char* format, double slope);

  const Motor1Library& lib_;
};
