// TZTrackBar: the slider of the translation table (axis X). Min, Max and
// Position are motor steps; ZMin, ZMax, ZPosition, ... give them in mm through
// StepsMM, and a coupled TDSpinEdit shows mm. InitMotor calibrates (far
// limit, then near limit); a change of Position moves the table; the end of
// a move (message 0x2C01) takes the controller's position, applies the near
// and far limits and updates the bar without firing the change event.
//
// A change while the table moves halts it, waits for the halt to be told and
// sends the new move at once; the end of the halted move is then no end of
// the new one, so that once the table stands the bar shows where it stands.
// A mouse release while it moves runs nothing: that move's end shows where
// the table stands.
//
// Its members on the two-axis controller sit in z_track_bar_usb.cpp, those
// on an older serial controller in z_track_bar_serial.cpp.
//
//   bar->SetNewMotor(motor1);
//   bar->SetZCal(165);
//   bool calibrate = true;
//   bar->InitMotor(calibrate, false);   // throws ETableError
//   bar->SetZPosition(300);             // moves the table
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/timer.h"
#include "components/shared/debug_log/debug_log.h"
#include "tablix/motion/motor1.h"
#include "tablix/motion/stage_motor.h"
#include "tablix/motion/wait_move.h"
#include "components/shared/spin_edits/d_spin_edit.h"
#include "tablix/trackbars/stage_errors.h"

namespace tablix {

class TWaitHalt;
class TMsgForm;

class TZTrackBar : public TMotor {
 public:
  static constexpr DWORD kReplyWaitMs = 3000;
  static constexpr DWORD kLimitWaitMs = 180000;
  static constexpr UINT kPollMs = 500;

  explicit TZTrackBar(vcl::TComponent* AOwner);
  ~TZTrackBar() override;
  std::string ClassName() const override { return "TZTrackBar"; }

  std::int32_t StepsMM = 50;
  components::shared::TDSpinEdit* SpinEdit = nullptr;
  components::shared::TDebugLog* DebugLog = nullptr;
  vcl::TNotifyEvent OnFarLimit;
  vcl::TNotifyEvent OnNearLimit;

  double ZLineSize() const { return line_mm_; }
  void SetZLineSize(double mm);
  double ZPageSize() const { return page_mm_; }
  void SetZPageSize(double mm);
  double ZMax() const { return ToMM(Max()); }
  void SetZMax(double mm);
  double ZMin() const { return ToMM(Min()); }
  void SetZMin(double mm);
  double ZPosition() const { return ToMM(Position()); }
  void SetZPosition(double mm);
  double ZSelEnd() const { return ToMM(SelEnd()); }
  void SetZSelEnd(double mm);
  double ZSelStart() const { return ToMM(SelStart()); }
  void SetZSelStart(double mm);
  double ZCal() const { return z_cal_; }
  void SetZCal(double mm) { z_cal_ = mm; }

  bool AtFarLimit() const;
  bool AtNearLimit() const;
  bool GetMoving() const;
  bool Initialized() const { return initialized_; }
  bool SlowTable() const { return slow_; }
  std::int32_t FastStart() const { return fast_start_; }
  DWORD PauseMs() const { return pause_ms_; }

  TMotor1* NewMotor() const { return new_motor_; }
  void SetNewMotor(TMotor1* motor);
  void SetOldMotor();
  // Copies another table bar: its controller (the copy now hears the
  // replies), state, StepsMM and ranges; the copy then ends the source's
  // move, or takes the position at once.
  void Assign(const TZTrackBar& source);

  bool InitMotor(bool& calibrate, bool noWait);
  void TableGoTo(std::int32_t steps, bool wait);
  void TableStop();
  void SetPositionWait(std::int32_t steps);
  void SendAndWait(const std::string& text);
  void CheckRegistry();
  void Log(const std::string& text);
  void SetEnabled(bool enabled) override;

  std::int32_t ToSteps(double mm) const;
  double ToMM(std::int32_t steps) const { return StepsMM ? static_cast<double>(steps) / StepsMM : 0.0; }

  // The spin buttons let go: at Min or Max the change handler runs.
  void SpinMouseUp();

 protected:
  // The controller going: the bar stops using it.
  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
  void Loaded() override;
  void Changed() override;
  void Notify(vcl::TMessage& Message) override;
  void Dispatch(vcl::TMessage& Message) override;

 private:
  bool Usb() const { return usb_ && new_motor_; }
  bool Serial() const { return !usb_ && Motor.found && Motor.handle != INVALID_HANDLE_VALUE; }
  bool Present() const { return Usb() || Serial(); }
  void StartWatch();
  // Uses `motor` and counts its X replies; the last controller's count ends.
  void HearMotor(TMotor1* motor);
  // The end of a move on either path: the bar shows `position`, the limit
  // events fire.
  void Stopped(std::int32_t position, bool far, bool near);
  void ChangeHandler();
  void HookSpinRelease();
  void SpinEditReturn();
  // Sets Position and the spin edit without the change event.
  void SetQuietly(std::int32_t steps);
  // InitMotor's steps: the far run to the calibration point; the start of
  // the run to the near limit, and the wait for it that sets the range's low
  // end; the controller's position counter on either path.
  void MoveToCalibrationPoint(TMsgForm* form, bool usb);
  void StartToMinPoint(TMsgForm* form, bool usb, bool calibrate);
  void SettleAtMinPoint(TMsgForm* form, bool usb, bool calibrate, bool calibrating);
  void SetCounter(std::int32_t steps, bool usb);

  // The two-axis controller (z_track_bar_usb.cpp).
  // Pumps while the table moves and the window is visible, at most 180 s;
  // halts and throws ETableError 1 or 2 when cancelled or too slow.
  void AwaitLimit(TMsgForm* form);
  void UsbSendRates();
  void UsbRunToFarLimit(TMsgForm* form);
  void UsbRunToNearLimit();
  void UsbGoTo(std::int32_t steps, bool wait);
  void UsbStop();
  void PollPosition();

  // An older serial controller (z_track_bar_serial.cpp).
  // Writes `query` and reads `count` bytes; the number after "=" in the
  // answer, or `fallback`. Port failures throw EInOutError.
  std::int32_t AskSerial(const char* query, int count, std::int32_t fallback) const;
  std::int32_t SerialStatus() const;
  void WriteSerial(const std::string& text) const { WritePort(Motor.handle, text, true); }
  void HaltPulse();
  // DTR on while the table moves: the controller halts it.
  void RaiseHalt();
  bool RingOn() const;
  // A watcher of the move that sets `done` and, with a window, tells the bar.
  std::unique_ptr<TWaitMove> WatchSerial(std::atomic<bool>* done, HWND window);
  // Waits for the move with the window up, at most 180 s; halts and throws
  // ETableError 1 or 2 when cancelled or too slow.
  void AwaitSerialLimit(TMsgForm* form, HWND tell);
  void SerialSendRates();
  void SerialRunToFarLimit(TMsgForm* form);
  void SerialRunToNearLimit();
  void SerialGoTo(std::int32_t steps, bool wait);
  void SerialStop();

  bool usb_ = false;
  TMotor1* new_motor_ = nullptr;
  bool slow_ = false;
  bool initialized_ = false;
  bool quiet_ = false;
  bool spin_enabled_ = true;
  double z_cal_ = 0;
  double line_mm_ = 10;
  double page_mm_ = 50;
  std::int32_t fast_start_ = 0;
  std::int32_t first_rate_ = 1;
  std::int32_t rate_ = 20;
  double slope_ = 200.0;
  std::int32_t brake_hold_ = 0;
  DWORD pause_ms_ = 1000;
  vcl::TTimer* timer_ = nullptr;
  std::int32_t last_stop_ = 0;
  int x_replies_ = 0;
  std::unique_ptr<TWaitHalt> watch_;         // the move nobody waits for
  std::unique_ptr<TWaitMove> serial_watch_;  // the same on the serial path
};

}  // namespace tablix
