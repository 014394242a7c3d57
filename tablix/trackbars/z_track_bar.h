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
// What it asks of the controller goes through a transport object chosen
// where the controller is assigned: the two-axis controller's in
// z_track_bar_usb.cpp, an older serial controller's in z_track_bar_serial.cpp.
//
//   bar->SetNewMotor(motor1);
//   bar->SetZCal(165);
//   bool calibrate = true;
//   bar->InitMotor(calibrate, false);   // throws ETableError
//   bar->SetZPosition(300);             // moves the table
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/thread.h"
#include "platform/vcl/timer.h"
#include "components/shared/debug_log/debug_log.h"
#include "tablix/motion/motor1.h"
#include "tablix/motion/stage_motor.h"
#include "components/shared/spin_edits/d_spin_edit.h"
#include "tablix/trackbars/stage_errors.h"

namespace tablix {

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
  // The spin edit shows the range, the position and the step in mm, as at
  // load: after a new StepsMM that no calibration follows.
  void RefreshSpinEdit();

 protected:
  // The controller going: the bar stops using it.
  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
  void Loaded() override;
  void Changed() override;
  void Notify(vcl::TMessage& Message) override;
  void Dispatch(vcl::TMessage& Message) override;

 private:
  // The controller's side of the bar's operations, on the two-axis
  // controller (z_track_bar_usb.cpp) or an older serial one
  // (z_track_bar_serial.cpp); chosen where the controller is assigned. The
  // bar calls it only while the controller is present.
  class Transport {
   public:
    virtual ~Transport() = default;
    static std::unique_ptr<Transport> Usb(TZTrackBar& bar);
    static std::unique_ptr<Transport> Serial(TZTrackBar& bar);
    // The same kind of controller for a copy of the bar.
    virtual std::unique_ptr<Transport> For(TZTrackBar& bar) const = 0;
    virtual bool Present() const = 0;
    virtual void SendRates() = 0;
    // The run to the far limit, waited for with `form` up, and the counter
    // set there; cancelled or too slow: halts, throws ETableError kCancelled
    // or kNotResponding.
    virtual void RunToFarLimit(TMsgForm* form) = 0;
    // Starts the run to the near limit; its wait follows, or a watch.
    virtual void StartToNearLimit() = 0;
    // Waits for that run as RunToFarLimit does; when not calibrating the
    // serial controller's end also tells the bar.
    virtual void AwaitNearLimit(TMsgForm* form, bool calibrating) = 0;
    // The position counter, or `fallback` when the controller says none.
    virtual std::int32_t Counter(std::int32_t fallback) const = 0;
    virtual void SetCounter(std::int32_t steps) = 0;
    virtual void GoTo(std::int32_t steps, bool wait) = 0;
    // Watches the move under way and tells the bar its end.
    virtual std::unique_ptr<vcl::TThread> Watch() = 0;
    // TableStop: the controller's position and limits at the end of a move.
    virtual void Stop() = 0;
    // The change handler's halt of a move under way, and the wait, after it,
    // for the halted move's end before the next move is sent.
    virtual void Halt() = 0;
    virtual void AwaitHalted() = 0;
    virtual bool AtFarLimit() const = 0;
    virtual bool AtNearLimit() const = 0;
    virtual bool Moving() const = 0;
  };
  class UsbTransport;
  class SerialTransport;

  bool Present() const { return transport_->Present(); }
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
  // end.
  void MoveToCalibrationPoint(TMsgForm* form);
  void StartToMinPoint(TMsgForm* form, bool calibrate);
  void SettleAtMinPoint(TMsgForm* form, bool calibrate, bool calibrating);
  // The 500 ms look at the position while a move on the two-axis controller
  // runs (z_track_bar_usb.cpp).
  void PollPosition();

  std::unique_ptr<Transport> transport_ = Transport::Serial(*this);  // until a TMotor1 is given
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
  std::unique_ptr<vcl::TThread> watch_;  // the move nobody waits for
};

}  // namespace tablix
