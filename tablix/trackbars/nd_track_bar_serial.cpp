// The wheel bar on an older serial stepper controller (its port from the
// base TMotor): the homing and the wheel moves, each waited for by the
// status query the controller answers once the wheels stand.
#include <atomic>
#include <memory>
#include <string>

#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/serial_port.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/msg_form.h"
#include "tablix/motion/wait_move.h"
#include "tablix/trackbars/nd_track_bar.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/wheel_turns.h"

namespace tablix {

void TNDTrackBar::SetOldMotor() {
  SearchPorts();
  OpenPort(kWheelEntry, Motor);
  transport_ = Transport::Serial(*this);
}

class TNDTrackBar::SerialTransport final : public TNDTrackBar::Transport {
 public:
  explicit SerialTransport(TNDTrackBar& bar) : bar_(bar) {}

  std::unique_ptr<Transport> For(TNDTrackBar& bar) const override { return Serial(bar); }
  bool Present() const override { return bar_.PortOpen(); }

  // Its rates come with the homing.
  void SendRates() override {}

  void Home() override {
    auto form = std::make_unique<TMsgForm>(&bar_);
    form->SetCaption("Initializing Filter Wheel...");
    form->SetMsg(0, "Initializing Filter Wheel.");
    form->CancelButton->SetFocus();
    bar_.InitController(Port());
    form->SetCaption("Closing Filter Wheel Shutter...");
    form->SetMsg(0, "Initializing Filter Wheel.");
    Write(StepperRate(bar_.rate_));
    Write(StepperFirstRate(40));
    Write(StepperSlope(bar_.slope_));
    Write(StepperSteps(bar_.steps_index_));
    Write(kStepperHome);
    Sleep(100);
    if (bar_.RingOn()) {
      std::atomic<bool> done{false};
      auto wait = std::make_unique<TWaitMove>(Port(), true, &done, nullptr);
      const DWORD start = GetTickCount();
      while (!done.load(std::memory_order_acquire) && form->Visible() && GetTickCount() - start < kHomeWaitMs)
        PumpOnce();
      if (!done.load(std::memory_order_acquire)) {
        wait.reset();
        const bool cancelled = !form->Visible();
        form.reset();
        throw EWheelError(cancelled ? StageErrorCode::kCancelled : StageErrorCode::kNotResponding);
      }
    }
    Write(StepperFirstRate(bar_.first_rate_));
    if (bar_.home_offset_ != 0) Move(true, bar_.home_offset_);
    Write(StepperCount(0));
    bar_.AtHome();
  }

  // The two clockwise moves of a turn that changes wheel B are one move here.
  bool Turn(int a1, int b1) override {
    const WheelTurns turns(bar_.slot_a_, bar_.slot_b_, a1, b1);
    const int s = bar_.steps_index_;
    try {
      DWORD errors = 0;
      ClearCommError(Port(), &errors, nullptr);
      PurgeComm(Port(), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
      if (turns.b_stays) {
        if (turns.gap < turns.forward_a) {
          Move(false, turns.back_a * s);
        } else {
          Move(true, turns.forward_a * s);
        }
      } else {
        Move(true, (turns.gap + turns.forward_b) * s);
        Sleep(bar_.pause_ms_ / 2);
        Move(false, turns.back * s);
      }
    } catch (const vcl::EInOutError&) {
      return false;
    }
    return true;
  }

 private:
  HANDLE Port() const { return bar_.Motor.handle; }
  void Write(const std::string& text) const { bar_.WritePort(Port(), text, true); }

  // One move of `steps` ("+" clockwise, "-" back), waited for by the status
  // query the controller answers once it stands.
  void Move(bool clockwise, int steps) {
    Write(clockwise ? kStepperForward : kStepperBack);
    Write(StepperSteps(steps));
    Write(kStepperGo);
    Sleep(100);
    Write(kStepperAskStatus);
    std::string answer;
    bar_.ReadPort(Port(), answer, true, kStepperStatusBytes);  // answered once the wheels stand
  }

  TNDTrackBar& bar_;
};

std::unique_ptr<TNDTrackBar::Transport> TNDTrackBar::Transport::Serial(TNDTrackBar& bar) {
  return std::make_unique<SerialTransport>(bar);
}

}  // namespace tablix
