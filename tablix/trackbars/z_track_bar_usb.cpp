// The table bar's members on the two-axis controller (TMotor1): its replies
// counted per X command, the calibration runs, the moves and the end of a
// move, and the position polling.
#include "tablix/trackbars/z_track_bar.h"

#include <string>

#include "platform/vcl/timer.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/msg_form.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/reply_count.h"

namespace tablix {

void TZTrackBar::SendAndWait(const std::string& text) {
  if (new_motor_) SendAndAwaitReply(*new_motor_, text, x_replies_, kReplyWaitMs);
}

void TZTrackBar::AwaitLimit(TMsgForm* form) {
  const DWORD start = GetTickCount();
  while (new_motor_->MovingX() && form->Visible() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
  if (!form->Visible()) {
    new_motor_->WriteSome(kHaltX);
    throw ETableError(1);
  }
  if (new_motor_->MovingX()) {
    new_motor_->WriteSome(kHaltX);
    throw ETableError(2);
  }
}

void TZTrackBar::UsbSendRates() {
  SendAndWait(kTableMode);
  SendAndWait(kAskType);
  slow_ = new_motor_->NewXData().find("Slow") != std::string::npos;
  first_rate_ = slow_ ? 800 : 400;
  rate_ = 2500;
  slope_ = 1.0;
  brake_hold_ = 5;
  SendAndWait(FirstRateX(first_rate_));
  SendAndWait(RateX(rate_));
  SendAndWait(SlopeX(slope_));
  SendAndWait(BrakeHoldX(brake_hold_));
}

void TZTrackBar::UsbRunToFarLimit(TMsgForm* form) {
  new_motor_->WriteSome(kRunXToFarLimit);
  AwaitLimit(form);
  if (slow_) {
    SendAndWait(kSlowTableFarCount);
  } else {
    SetZMax(z_cal_);
    SendAndWait(CountX(Max()));
  }
}

void TZTrackBar::UsbRunToNearLimit() {
  new_motor_->WriteSome(kRunXToNearLimit);
  Sleep(100);
}

void TZTrackBar::UsbGoTo(std::int32_t steps, bool wait) {
  new_motor_->WriteSome(GoX(steps));
  if (timer_) timer_->SetEnabled(true);
  if (wait) {
    // Never longer than a calibration run; a lost controller is halted.
    const DWORD start = GetTickCount();
    while (GetMoving() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
    if (GetMoving()) new_motor_->WriteSome(kHaltX);
    Sleep(pause_ms_);
    PostMessage(Handle(), kMoveFinished, 0, 0);
  } else {
    StartWatch();
  }
}

void TZTrackBar::UsbStop() {
  if (new_motor_->MovingX()) return;  // a newer move's watch tells its end
  Log("TableStop");
  if (timer_) timer_->SetEnabled(false);
  std::int32_t position = new_motor_->CurrentX;
  const bool far = new_motor_->CWX();
  const bool near = new_motor_->CCWX();
  if (far) {
    position = Max();
    new_motor_->WriteSome(CountX(Max()));
  }
  if (near) {
    position = Min();
    new_motor_->WriteSome(CountX(Min()));
  }
  if (position > Max()) {
    position = Max();
    SendAndWait(CountX(Max()));
  }
  if (position < Min()) {
    position = Min();
    SendAndWait(CountX(Min()));
  }
  Stopped(position, far, near);
}

void TZTrackBar::PollPosition() {
  if (!SpinEdit || !Usb()) return;
  new_motor_->WriteSome(kAskX);
  quiet_ = true;
  SetPosition(new_motor_->CurrentX);
  SpinEdit->SetValue(ToMM(new_motor_->CurrentX));
  quiet_ = false;
}

}  // namespace tablix
