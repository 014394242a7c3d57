// The wheel bar on the two-axis controller (TMotor1): its replies counted
// per Y command, the rates, the homing and the wheel moves, the slot boxes
// following them.
#include <memory>
#include <string>

#include "platform/win/kernel/clock.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/motor_rates.h"
#include "tablix/motion/msg_form.h"
#include "tablix/trackbars/nd_track_bar.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/reply_count.h"
#include "tablix/trackbars/wheel_turns.h"

namespace tablix {

void TNDTrackBar::SendAndWait(const std::string& text) {
  if (new_motor_ && !SendAndAwaitReply(*new_motor_, text, y_replies_, kReplyWaitMs)) missed_ = true;
}

class TNDTrackBar::UsbTransport final : public TNDTrackBar::Transport {
 public:
  explicit UsbTransport(TNDTrackBar& bar) : bar_(bar) {}

  std::unique_ptr<Transport> For(TNDTrackBar& bar) const override { return Usb(bar); }
  bool Present() const override { return bar_.new_motor_ != nullptr; }

  void SendRates() override {
    bar_.SendAndWait(kWheelMode);
    bar_.SendAndWait(kAskType);
    const WheelRates& rates = kWheelRates[SlowVariant(Motor().NewYData())];
    bar_.first_rate_ = rates.first_rate;
    bar_.rate_ = rates.rate;
    bar_.SendAndWait(kSlopeY);
    bar_.SendAndWait(kBrakeOffY);
    bar_.SendAndWait(FirstRateY(bar_.first_rate_));
    bar_.SendAndWait(RateY(bar_.rate_));
  }

  void Home() override {
    auto form = std::make_unique<TMsgForm>(&bar_);
    form->SetCaption("Initializing Filter Wheel...");
    form->SetMsg(0, "Initializing Filter Wheel.");
    Motor().WriteSome(kHomeY);
    Sleep(100);
    const DWORD start = GetTickCount();
    while (Motor().MovingY() && form->Visible() && GetTickCount() - start < kHomeWaitMs) PumpOnce();
    if (!form->Visible()) {
      form.reset();
      Motor().WriteSome(kHaltY);
      throw EWheelError(StageErrorCode::kCancelled);
    }
    if (Motor().MovingY()) {
      form.reset();
      Motor().WriteSome(kHaltY);
      throw EWheelError(StageErrorCode::kNotResponding);
    }
    if (bar_.home_offset_ != 0) Step(true, bar_.home_offset_, bar_.homes_);
    bar_.SendAndWait(kZeroY);
    bar_.missed_ = false;
    bar_.AtHome();
    if (bar_.EditWheelA) bar_.EditWheelA->SetValue(0);
    if (bar_.EditWheelB) bar_.EditWheelB->SetValue(0);
  }

  // A homing while these steps run (the controller initialised again, a new
  // home offset) leaves the wheels where this plan does not know: the steps
  // left are not sent, and the bar homes again.
  bool Turn(int a1, int b1) override {
    const WheelTurns turns(bar_.slot_a_, bar_.slot_b_, a1, b1);
    const int s = bar_.steps_index_;
    const int homes = bar_.homes_;
    if (turns.b_stays) {
      if (turns.gap < turns.forward_a) {
        Step(false, turns.back_a * s, homes);
      } else {
        Step(true, turns.forward_a * s, homes);
      }
    } else {
      Step(true, turns.gap * s, homes);
      Step(true, turns.forward_b * s, homes);
      if (bar_.homes_ != homes) return true;
      Sleep(bar_.pause_ms_ / 2);
      if (bar_.EditWheelB) bar_.EditWheelB->SetValue(b1);
      Step(false, turns.back * s, homes);
    }
    if (bar_.homes_ == homes && bar_.EditWheelA) bar_.EditWheelA->SetValue(a1);
    return true;
  }

 private:
  TMotor1& Motor() const { return *bar_.new_motor_; }

  // One step of `steps` clockwise or back, waited for; what is left of it is
  // not sent once the bar has homed more often than `homes` times.
  void Step(bool clockwise, int steps, int homes) {
    if (bar_.homes_ != homes) return;
    bar_.SendAndWait(StepSizeY(steps));
    if (bar_.homes_ != homes) return;
    bar_.SendAndWait(clockwise ? kStepYClockwise : kStepYCounterClockwise);
    AwaitWheels();
  }

  // The controller answers a step command as the wheels start, and a second
  // command cuts the first move short: waits, at most 8 s, until the wheels
  // stand; still moving counts as a missed reply.
  void AwaitWheels() {
    const DWORD start = GetTickCount();
    while (Motor().MovingY() && GetTickCount() - start < kReplyWaitMs) PumpOnce();
    if (Motor().MovingY()) bar_.missed_ = true;
  }

  TNDTrackBar& bar_;
};

std::unique_ptr<TNDTrackBar::Transport> TNDTrackBar::Transport::Usb(TNDTrackBar& bar) {
  return std::make_unique<UsbTransport>(bar);
}

}  // namespace tablix
