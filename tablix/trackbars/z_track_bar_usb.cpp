// The table bar on the two-axis controller (TMotor1): its replies counted
// per X command, the rates, the calibration runs, the moves, their watch and
// the end of a move, and the position polling.
#include <memory>
#include <string>

#include "platform/vcl/timer.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/motor_rates.h"
#include "tablix/motion/msg_form.h"
#include "tablix/motion/wait_move.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/reply_count.h"
#include "tablix/trackbars/wait_halt.h"
#include "tablix/trackbars/z_track_bar.h"

namespace tablix {

void TZTrackBar::SendAndWait(const std::string& text) {
  if (new_motor_) SendAndAwaitReply(*new_motor_, text, x_replies_, kReplyWaitMs);
}

// CurrentX is read without waiting here for the answer to kAskX, and both setters run with quiet_
// raised.
void TZTrackBar::PollPosition() {
  if (!SpinEdit || !new_motor_) return;
  new_motor_->WriteSome(kAskX);
  quiet_ = true;
  SetPosition(new_motor_->CurrentX);
  SpinEdit->SetValue(ToMM(new_motor_->CurrentX));
  quiet_ = false;
}

// Holds only a reference: controller, rates, timer and watch belong to the bar, which must outlive
// the transport.
class TZTrackBar::UsbTransport final : public TZTrackBar::Transport {
 public:
  explicit UsbTransport(TZTrackBar& bar) : bar_(bar) {}

  std::unique_ptr<Transport> For(TZTrackBar& bar) const override { return Usb(bar); }
  bool Present() const override { return bar_.new_motor_ != nullptr; }

  // The table type is asked first, because slow_ picks the row of kTableRates for the commands
  // below; RunToFarLimit later branches on it too.
  void SendRates() override {
    bar_.SendAndWait(kTableMode);
    bar_.SendAndWait(kAskType);
    bar_.slow_ = SlowVariant(Motor().NewXData());
    const TableRates& rates = kTableRates[bar_.slow_];
    bar_.first_rate_ = rates.first_rate;
    bar_.rate_ = rates.rate;
    bar_.slope_ = rates.slope;
    bar_.brake_hold_ = rates.brake_hold;
    bar_.SendAndWait(FirstRateX(bar_.first_rate_));
    bar_.SendAndWait(RateX(bar_.rate_));
    bar_.SendAndWait(SlopeX(bar_.slope_));
    bar_.SendAndWait(BrakeHoldX(bar_.brake_hold_));
  }

  // AwaitLimit throws on a cancelled or overlong run, leaving the counter unset. Otherwise, unless
  // the table is slow, SetZMax takes z_cal_ before Max() is read for the command.
  void RunToFarLimit(TMsgForm* form) override {
    Motor().WriteSome(kRunXToFarLimit);
    AwaitLimit(form);
    if (bar_.slow_) {
      bar_.SendAndWait(kSlowTableFarCount);
    } else {
      bar_.SetZMax(bar_.z_cal_);
      bar_.SendAndWait(CountX(bar_.Max()));
    }
  }

  // The pause lies before AwaitNearLimit, whose loop ends at once if MovingX is not yet true.
  void StartToNearLimit() override {
    Motor().WriteSome(kRunXToNearLimit);
    Sleep(100);
  }

  void AwaitNearLimit(TMsgForm* form, bool) override { AwaitLimit(form); }
  std::int32_t Counter(std::int32_t) const override { return Motor().CurrentX; }
  void SetCounter(std::int32_t steps) override { bar_.SendAndWait(CountX(steps)); }

  // Without waiting, the watch takes over and the call returns at once; otherwise messages are
  // pumped here until the move ends and kMoveFinished is posted.
  void GoTo(std::int32_t steps, bool wait) override {
    Motor().WriteSome(GoX(steps));
    if (bar_.timer_) bar_.timer_->SetEnabled(true);
    if (!wait) {
      bar_.watch_ = Watch();
      return;
    }
    // Never longer than a calibration run; a lost controller is halted.
    const DWORD start = GetTickCount();
    while (bar_.GetMoving() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
    if (bar_.GetMoving()) Motor().WriteSome(kHaltX);
    Sleep(bar_.pause_ms_);
    PostMessage(bar_.Handle(), kMoveFinished, 0, 0);
  }

  // The lambdas may run after this call has returned, so they capture the motor pointer and the
  // bar, not this transport. Both must outlive the watch.
  std::unique_ptr<vcl::TThread> Watch() override {
    TMotor1* motor = &Motor();
    return std::make_unique<TWaitHalt>([motor] { return motor->MovingX(); }, bar_.Handle(), bar_.pause_ms_,
                                       [&bar = bar_](const char* line) { bar.Log(line); });
  }

  void Stop() override {
    if (Motor().MovingX()) return;  // a newer move's watch tells its end
    bar_.Log("TableStop");
    if (bar_.timer_) bar_.timer_->SetEnabled(false);
    std::int32_t position = Motor().CurrentX;
    const bool far = Motor().CWX();
    const bool near = Motor().CCWX();
    // An active limit outranks the counter: with Max() at 5000 and CurrentX at 4990, CWX makes the
    // position 5000 and tells the controller so. If both flags are set, the near limit decides.
    if (far) {
      position = bar_.Max();
      Motor().WriteSome(CountX(bar_.Max()));
    }
    if (near) {
      position = bar_.Min();
      Motor().WriteSome(CountX(bar_.Min()));
    }
    // Without a limit flag the counter can still lie outside the range: 5003 with Max() at 5000
    // becomes 5000, on the bar and in the controller.
    if (position > bar_.Max()) {
      position = bar_.Max();
      bar_.SendAndWait(CountX(bar_.Max()));
    }
    if (position < bar_.Min()) {
      position = bar_.Min();
      bar_.SendAndWait(CountX(bar_.Min()));
    }
    bar_.Stopped(position, far, near);
  }

  void Halt() override { Motor().WriteSome(kHaltX); }
  void AwaitHalted() override {
    AwaitHandOvers([this] { return Motor().MovingX(); }, kReplyWaitMs);
  }

  bool AtFarLimit() const override { return Motor().CWX(); }
  bool AtNearLimit() const override { return Motor().CCWX(); }
  bool Moving() const override { return Motor().MovingX(); }

 private:
  // Dereferences without a check, so call it only while Present() is true.
  TMotor1& Motor() const { return *bar_.new_motor_; }

  // Pumps while the table moves and the window is visible, at most 180 s;
  // halts and throws ETableError kCancelled or kNotResponding when cancelled
  // or too slow.
  void AwaitLimit(TMsgForm* form) {
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD start = GetTickCount();
    while (Motor().MovingX() && form->Visible() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
    // Checked before MovingX, so closing the form counts as cancelled even if the table has
    // stopped by then.
    if (!form->Visible()) {
      Motor().WriteSome(kHaltX);
      throw ETableError(StageErrorCode::kCancelled);
    }
    if (Motor().MovingX()) {
      Motor().WriteSome(kHaltX);
      throw ETableError(StageErrorCode::kNotResponding);
    }
  }

  TZTrackBar& bar_;
};

std::unique_ptr<TZTrackBar::Transport> TZTrackBar::Transport::Usb(TZTrackBar& bar) {
  return std::make_unique<UsbTransport>(bar);
}

}  // namespace tablix
