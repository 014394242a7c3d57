// The table bar on an older serial stepper controller (its port from the
// base TMotor): the queries, the halt by DTR, the move watcher, the
// calibration runs, the moves and the end of a move.
#include <atomic>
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
#include "tablix/motion/wait_move.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/z_track_bar.h"

namespace tablix {

void TZTrackBar::SetOldMotor() {
  SearchPorts();
  OpenPort(kTableEntry, Motor);
  transport_ = Transport::Serial(*this);
}

class TZTrackBar::SerialTransport final : public TZTrackBar::Transport {
 public:
  explicit SerialTransport(TZTrackBar& bar) : bar_(bar) {}

  std::unique_ptr<Transport> For(TZTrackBar& bar) const override { return Serial(bar); }
  bool Present() const override { return bar_.PortOpen(); }

  // The registry's values as they are read.
  void SendRates() override {
    bar_.slow_ = false;
    Write(StepperRate(bar_.rate_));
    Write(StepperFirstRate(bar_.first_rate_));
    Write(StepperSlope(static_cast<std::int32_t>(bar_.slope_)));
  }

  void RunToFarLimit(TMsgForm* form) override {
    Write(kStepperForward);
    Write(kStepperContinuous);
    Write(kStepperGo);
    Sleep(100);
    AwaitLimit(form, nullptr);
    Write(StepperCount(bar_.Max()));
  }

  void StartToNearLimit() override {
    Write(kStepperBack);
    Write(kStepperContinuous);
    Write(kStepperGo);
    Sleep(100);
  }

  void AwaitNearLimit(TMsgForm* form, bool calibrating) override {
    AwaitLimit(form, calibrating ? nullptr : bar_.Handle());
  }

  std::int32_t Counter(std::int32_t fallback) const override {
    return Ask(kStepperAskPosition, kStepperPositionBytes, fallback);
  }
  void SetCounter(std::int32_t steps) override { Write(StepperCount(steps)); }

  void GoTo(std::int32_t steps, bool wait) override {
    try {
      DWORD errors = 0;
      ClearCommError(Port(), &errors, nullptr);
      PurgeComm(Port(), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
      std::string command;
      if (steps < bar_.Min()) {
        Write(kStepperBack);
        Write(kStepperContinuous);
        command = kStepperGo;
      } else if (steps > bar_.Max()) {
        Write(kStepperForward);
        Write(kStepperContinuous);
        command = kStepperGo;
      } else {
        command = StepperMoveTo(steps);
        if (std::abs(steps - bar_.last_stop_) < 100) wait = true;
      }
      Write(command);
      Sleep(100);
      if (!bar_.RingOn()) {
        PostMessage(bar_.Handle(), kMoveFinished, 0, 0);
      } else if (wait) {
        Write(kStepperAskStatus);
        std::string answer;
        bar_.ReadPort(Port(), answer, true, kStepperStatusBytes);  // answered once the move is over
        Sleep(bar_.pause_ms_);
        PostMessage(bar_.Handle(), kMoveFinished, 0, 0);
      } else {
        bar_.watch_ = Watch();
      }
    } catch (const vcl::EInOutError& error) {
      bar_.Log(std::string("TableGoTo: ") + error.what());
    }
  }

  std::unique_ptr<vcl::TThread> Watch() override { return WatchMove(nullptr, bar_.Handle()); }

  void Stop() override {
    EscapeCommFunction(Port(), CLRDTR);
    std::int32_t position = Ask(kStepperAskPosition, kStepperPositionBytes, bar_.Position());
    const std::int32_t status = Status();
    const bool far = StepperAtFarLimit(status);
    const bool near = StepperAtNearLimit(status);
    if (near || position < bar_.Min()) {
      position = bar_.Min();
      Write(StepperCount(bar_.Min()));
    }
    bar_.Stopped(position, far, near);
  }

  // DTR on while the table moves: the controller halts it.
  void Halt() override {
    if (bar_.RingOn()) EscapeCommFunction(Port(), SETDTR);
  }
  void AwaitHalted() override {}

  bool AtFarLimit() const override { return StepperAtFarLimit(Status()); }
  bool AtNearLimit() const override { return StepperAtNearLimit(Status()); }
  bool Moving() const override { return bar_.RingOn(); }

 private:
  HANDLE Port() const { return bar_.Motor.handle; }
  void Write(const std::string& text) const { bar_.WritePort(Port(), text, true); }

  // Writes `query` and reads `count` bytes; the number after "=" in the
  // answer, or `fallback`. Port failures throw EInOutError.
  std::int32_t Ask(const char* query, int count, std::int32_t fallback) const {
    Write(query);
    std::string answer;
    bar_.ReadPort(Port(), answer, true, count);
    return ParseSerialAnswer(answer).value_or(fallback);
  }
  std::int32_t Status() const { return Ask(kStepperAskStatus, kStepperStatusBytes, kStepperNoStatus); }

  // A watcher of the move that sets `done` and, with a window, tells it.
  std::unique_ptr<TWaitMove> WatchMove(std::atomic<bool>* done, HWND window) const {
    return std::make_unique<TWaitMove>(Port(), true, done, window);
  }

  void HaltPulse() {
    EscapeCommFunction(Port(), SETDTR);
    Sleep(bar_.pause_ms_);
    EscapeCommFunction(Port(), CLRDTR);
  }

  // Waits for a run to a limit with the window up, at most 180 s; a watcher
  // with `tell` also tells the bar its end. Cancelled or too slow: halts,
  // throws ETableError kCancelled or kNotResponding.
  void AwaitLimit(TMsgForm* form, HWND tell) {
    if (!bar_.RingOn()) return;
    std::atomic<bool> done{false};
    std::unique_ptr<TWaitMove> wait = WatchMove(&done, tell);
    const DWORD start = GetTickCount();
    while (!done.load(std::memory_order_acquire) && form->Visible() && GetTickCount() - start < kLimitWaitMs)
      PumpOnce();
    if (done.load(std::memory_order_acquire)) return;
    wait.reset();
    HaltPulse();
    throw ETableError(form->Visible() ? StageErrorCode::kNotResponding : StageErrorCode::kCancelled);
  }

  TZTrackBar& bar_;
};

std::unique_ptr<TZTrackBar::Transport> TZTrackBar::Transport::Serial(TZTrackBar& bar) {
  return std::make_unique<SerialTransport>(bar);
}

}  // namespace tablix
