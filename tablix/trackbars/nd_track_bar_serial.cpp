// The wheel bar's members on an older serial stepper controller (its port
// from the base TMotor): the homing and the wheel moves, each waited for by
// the status query the controller answers once the wheels stand.
#include "tablix/trackbars/nd_track_bar.h"

#include <atomic>
#include <memory>
#include <string>

#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/serial_port.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/msg_form.h"
#include "tablix/motion/wait_move.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/wheel_turns.h"

namespace tablix {
namespace {

bool RingOn(HANDLE port) {
  DWORD lines = 0;
  return GetCommModemStatus(port, &lines) && (lines & MS_RING_ON);
}

}  // namespace

void TNDTrackBar::SetOldMotor() {
  SearchPorts();
  OpenPort(1, Motor);
}

void TNDTrackBar::HomeSerial() {
  auto form = std::make_unique<TMsgForm>(this);
  form->SetCaption("Initializing Filter Wheel...");
  form->SetMsg(0, "Initializing Filter Wheel.");
  form->CancelButton->SetFocus();
  const HANDLE port = Motor.handle;
  InitController(port);
  form->SetCaption("Closing Filter Wheel Shutter...");
  form->SetMsg(0, "Initializing Filter Wheel.");
  WritePort(port, StepperRate(rate_), true);
  WritePort(port, StepperFirstRate(40), true);
  WritePort(port, StepperSlope(slope_), true);
  WritePort(port, StepperSteps(steps_index_), true);
  WritePort(port, kStepperHome, true);
  Sleep(100);
  if (RingOn(port)) {
    std::atomic<bool> done{false};
    auto wait = std::make_unique<TWaitMove>(port, true, &done, nullptr);
    const DWORD start = GetTickCount();
    while (!done.load(std::memory_order_acquire) && form->Visible() && GetTickCount() - start < kHomeWaitMs) PumpOnce();
    if (!done.load(std::memory_order_acquire)) {
      wait.reset();
      const bool cancelled = !form->Visible();
      form.reset();
      throw EWheelError(cancelled ? 1 : 2);
    }
  }
  WritePort(port, StepperFirstRate(first_rate_), true);
  if (home_offset_ != 0) SerialMove(true, home_offset_);
  WritePort(port, StepperCount(0), true);
  AtHome();
}

void TNDTrackBar::SerialMove(bool clockwise, int steps) {
  const HANDLE port = Motor.handle;
  WritePort(port, clockwise ? kStepperForward : kStepperBack, true);
  WritePort(port, StepperSteps(steps), true);
  WritePort(port, kStepperGo, true);
  Sleep(100);
  WritePort(port, kStepperAskStatus, true);
  std::string answer;
  ReadPort(port, answer, true, kStepperStatusBytes);  // answered once the wheels stand
}

bool TNDTrackBar::SerialTurnWheels(int a1, int b1) {
  const WheelTurns turns(slot_a_, slot_b_, a1, b1);
  const int s = steps_index_;
  try {
    DWORD errors = 0;
    ClearCommError(Motor.handle, &errors, nullptr);
    PurgeComm(Motor.handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    if (turns.b_stays) {
      if (turns.gap < turns.forward_a) {
        SerialMove(false, turns.back_a * s);
      } else {
        SerialMove(true, turns.forward_a * s);
      }
    } else {
      SerialMove(true, (turns.gap + turns.forward_b) * s);
      Sleep(pause_ms_ / 2);
      SerialMove(false, turns.back * s);
    }
  } catch (const vcl::EInOutError&) {
    return false;
  }
  return true;
}

}  // namespace tablix
