// The table bar's members on an older serial stepper controller (its port
// from the base TMotor): the queries, the halt by DTR, the move watcher, the
// calibration runs, the moves and the end of a move.
#include "tablix/trackbars/z_track_bar.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"
#include "platform/win/serial_port.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/motor_reply.h"
#include "tablix/motion/msg_form.h"
#include "tablix/trackbars/pump.h"

namespace tablix {

void TZTrackBar::SetOldMotor() {
  SearchPorts();
  OpenPort(0, Motor);
}

bool TZTrackBar::RingOn() const {
  DWORD lines = 0;
  return GetCommModemStatus(Motor.handle, &lines) && (lines & MS_RING_ON);
}

std::int32_t TZTrackBar::AskSerial(const char* query, int count, std::int32_t fallback) const {
  WriteSerial(query);
  std::string answer;
  ReadPort(Motor.handle, answer, true, count);
  return ParseSerialAnswer(answer).value_or(fallback);
}

std::int32_t TZTrackBar::SerialStatus() const {
  return AskSerial(kStepperAskStatus, kStepperStatusBytes, kStepperNoStatus);
}

void TZTrackBar::HaltPulse() {
  EscapeCommFunction(Motor.handle, SETDTR);
  Sleep(pause_ms_);
  EscapeCommFunction(Motor.handle, CLRDTR);
}

void TZTrackBar::RaiseHalt() {
  if (RingOn()) EscapeCommFunction(Motor.handle, SETDTR);
}

std::unique_ptr<TWaitMove> TZTrackBar::WatchSerial(std::atomic<bool>* done, HWND window) {
  return std::make_unique<TWaitMove>(Motor.handle, true, done, window);
}

void TZTrackBar::AwaitSerialLimit(TMsgForm* form, HWND tell) {
  Sleep(100);
  if (!RingOn()) return;
  std::atomic<bool> done{false};
  std::unique_ptr<TWaitMove> wait = WatchSerial(&done, tell);
  const DWORD start = GetTickCount();
  while (!done.load(std::memory_order_acquire) && form->Visible() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
  if (done.load(std::memory_order_acquire)) return;
  wait.reset();
  HaltPulse();
  throw ETableError(form->Visible() ? 2 : 1);
}

void TZTrackBar::SerialSendRates() {
  slow_ = false;
  WriteSerial(StepperRate(rate_));
  WriteSerial(StepperFirstRate(first_rate_));
  WriteSerial(StepperSlope(static_cast<std::int32_t>(slope_)));
}

void TZTrackBar::SerialRunToFarLimit(TMsgForm* form) {
  WriteSerial(kStepperForward);
  WriteSerial(kStepperContinuous);
  WriteSerial(kStepperGo);
  AwaitSerialLimit(form, nullptr);
  WriteSerial(StepperCount(Max()));
}

void TZTrackBar::SerialRunToNearLimit() {
  WriteSerial(kStepperBack);
  WriteSerial(kStepperContinuous);
  WriteSerial(kStepperGo);
}

void TZTrackBar::SerialGoTo(std::int32_t steps, bool wait) {
  try {
    DWORD errors = 0;
    ClearCommError(Motor.handle, &errors, nullptr);
    PurgeComm(Motor.handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    std::string command;
    if (steps < Min()) {
      WriteSerial(kStepperBack);
      WriteSerial(kStepperContinuous);
      command = kStepperGo;
    } else if (steps > Max()) {
      WriteSerial(kStepperForward);
      WriteSerial(kStepperContinuous);
      command = kStepperGo;
    } else {
      command = StepperMoveTo(steps);
      if (std::abs(steps - last_stop_) < 100) wait = true;
    }
    WriteSerial(command);
    Sleep(100);
    if (!RingOn()) {
      PostMessage(Handle(), kMoveFinished, 0, 0);
    } else if (wait) {
      WriteSerial(kStepperAskStatus);
      std::string answer;
      ReadPort(Motor.handle, answer, true, kStepperStatusBytes);  // answered once the move is over
      Sleep(pause_ms_);
      PostMessage(Handle(), kMoveFinished, 0, 0);
    } else {
      serial_watch_ = WatchSerial(nullptr, Handle());
    }
  } catch (const vcl::EInOutError& error) {
    Log(std::string("TableGoTo: ") + error.what());
  }
}

void TZTrackBar::SerialStop() {
  EscapeCommFunction(Motor.handle, CLRDTR);
  std::int32_t position = AskSerial(kStepperAskPosition, kStepperPositionBytes, Position());
  const std::int32_t status = SerialStatus();
  const bool far = StepperAtFarLimit(status);
  const bool near = StepperAtNearLimit(status);
  if (near || position < Min()) {
    position = Min();
    WriteSerial(StepperCount(Min()));
  }
  Stopped(position, far, near);
}

}  // namespace tablix
