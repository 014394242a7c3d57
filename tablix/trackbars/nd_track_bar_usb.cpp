// The wheel bar's members on the two-axis controller (TMotor1): its replies
// counted per Y command, the rates, the homing and the wheel moves.
#include "tablix/trackbars/nd_track_bar.h"

#include <memory>
#include <string>

#include "platform/win/kernel/clock.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/msg_form.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/reply_count.h"
#include "tablix/trackbars/wheel_turns.h"

namespace tablix {

void TNDTrackBar::SendAndWait(const std::string& text) {
  if (new_motor_ && !SendAndAwaitReply(*new_motor_, text, y_replies_, kReplyWaitMs)) missed_ = true;
}

void TNDTrackBar::AwaitWheels() {
  const DWORD start = GetTickCount();
  while (new_motor_->MovingY() && GetTickCount() - start < kReplyWaitMs) PumpOnce();
  if (new_motor_->MovingY()) missed_ = true;
}

void TNDTrackBar::UsbSendRates() {
  SendAndWait(kWheelMode);
  SendAndWait(kAskType);
  const bool slow = new_motor_->NewYData().find("Slow") != std::string::npos;
  first_rate_ = slow ? 140 : 70;
  rate_ = slow ? 250 : 120;
  SendAndWait(kSlopeY);
  SendAndWait(kBrakeOffY);
  SendAndWait(FirstRateY(first_rate_));
  SendAndWait(RateY(rate_));
}

void TNDTrackBar::UsbStep(bool clockwise, int steps) {
  SendAndWait(StepSizeY(steps));
  SendAndWait(clockwise ? kStepYClockwise : kStepYCounterClockwise);
  AwaitWheels();
}

void TNDTrackBar::HomeUsb() {
  auto form = std::make_unique<TMsgForm>(this);
  form->SetCaption("Initializing Filter Wheel...");
  form->SetMsg(0, "Initializing Filter Wheel.");
  new_motor_->WriteSome(kHomeY);
  Sleep(100);
  const DWORD start = GetTickCount();
  while (new_motor_->MovingY() && form->Visible() && GetTickCount() - start < kHomeWaitMs) PumpOnce();
  if (!form->Visible()) {
    form.reset();
    new_motor_->WriteSome(kHaltY);
    throw EWheelError(1);
  }
  if (new_motor_->MovingY()) {
    form.reset();
    new_motor_->WriteSome(kHaltY);
    throw EWheelError(2);
  }
  if (home_offset_ != 0) UsbStep(true, home_offset_);
  SendAndWait(kZeroY);
  missed_ = false;
  AtHome();
  if (EditWheelA) EditWheelA->SetValue(0);
  if (EditWheelB) EditWheelB->SetValue(0);
}

void TNDTrackBar::UsbTurnWheels(int a1, int b1) {
  const WheelTurns turns(slot_a_, slot_b_, a1, b1);
  const int s = steps_index_;
  if (turns.b_stays) {
    if (turns.gap < turns.forward_a) {
      UsbStep(false, turns.back_a * s);
    } else {
      UsbStep(true, turns.forward_a * s);
    }
  } else {
    UsbStep(true, turns.gap * s);
    UsbStep(true, turns.forward_b * s);
    Sleep(pause_ms_ / 2);
    if (EditWheelB) EditWheelB->SetValue(b1);
    UsbStep(false, turns.back * s);
  }
  if (EditWheelA) EditWheelA->SetValue(a1);
}

}  // namespace tablix
