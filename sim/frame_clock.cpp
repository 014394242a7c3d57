/*
 * Calls a tick with rising frame numbers, from a thread that sleeps until each frame is due or
 * from a thread timer's callback. Both work out the number from the time since the start and raise
 * it to at least the last one plus one, so late calls skip frames and never repeat one. Start
 * builds the clock and Begin gets its thread or timer; if Begin fails, the clock is destroyed.
 */
#include "sim/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/timer.h"
#include "platform/win/kernel/wait.h"

namespace sim {
namespace {

class ThreadClock final : public FrameClock {
 public:
  ThreadClock(double period_ms, Tick tick)
      : period_ms_(period_ms), tick_(std::move(tick)), stop_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
  ~ThreadClock() override {
    SetEvent(stop_);
    // The thread waits on stop_, so it has to end before the handle is closed.
    if (thread_.joinable()) thread_.join();
    CloseHandle(stop_);
  }
  bool Begin() {
    if (!stop_) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    winlayer::Clock& clock = winlayer::CurrentClock();
    const std::uint64_t start = clock.NowMs();
    std::uint64_t next = 1;
    for (;;) {
      // Counted from the start, so rounding does not add up: at 30 frames a second, frames 1 and 2
      // are due at 34 and 67 ms.
      const auto due = start + static_cast<std::uint64_t>(std::ceil(next * period_ms_));
      const std::uint64_t now = clock.NowMs();
      if (due > now && WaitForSingleObject(stop_, static_cast<DWORD>(due - now)) == WAIT_OBJECT_0) return;
      // Looks at the stop event even when the frame is overdue; otherwise a slow tick could keep
      // the loop from ending.
      if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) return;
      const std::uint64_t at = clock.NowMs();
      const auto frame = std::max(next, static_cast<std::uint64_t>((at - start) / period_ms_));
      tick_(frame, at);
      next = frame + 1;
    }
  }

  const double period_ms_;
  const Tick tick_;
  const HANDLE stop_;
  std::thread thread_;
};

class TimerClock;

// Thread timers call a plain function: it finds its clock by the timer id.
std::mutex timers_mutex;
std::map<UINT_PTR, TimerClock*> timers;  // under timers_mutex

class TimerClock final : public FrameClock {
 public:
  TimerClock(double period_ms, Tick tick)
      : period_ms_(period_ms), tick_(std::move(tick)), start_(winlayer::CurrentClock().NowMs()) {}
  ~TimerClock() override {
    if (!id_) return;
    KillTimer(nullptr, id_);
    std::lock_guard lock(timers_mutex);
    timers.erase(id_);
  }
  bool Begin() {
    // Whole milliseconds, at least 1: a period of 16.67 becomes 17.
    const auto elapse = static_cast<UINT>(std::max(1.0, std::round(period_ms_)));
    id_ = SetTimer(nullptr, 0, elapse, &TimerClock::Due);
    if (!id_) return false;
    std::lock_guard lock(timers_mutex);
    timers[id_] = this;
    return true;
  }

 private:
  static void Due(HWND, UINT, UINT_PTR id, DWORD) {
    TimerClock* clock = nullptr;
    {
      std::lock_guard lock(timers_mutex);
      auto it = timers.find(id);
      if (it != timers.end()) clock = it->second;
    }
    // Fired after the lock is released, so the tick does not run under timers_mutex.
    if (clock) clock->Fire();
  }
  void Fire() {
    const std::uint64_t now = winlayer::CurrentClock().NowMs();
    // Makes up for the rounded timer: with 17 ms calls for a 16.67 ms period, the call at 442 ms
    // reports frame 27, not 26.
    const auto frame = std::max(next_, static_cast<std::uint64_t>(std::llround((now - start_) / period_ms_)));
    tick_(frame, now);
    next_ = frame + 1;
  }

  const double period_ms_;
  const Tick tick_;
  const std::uint64_t start_;
  std::uint64_t next_ = 1;
  UINT_PTR id_ = 0;
};

}  // namespace

std::unique_ptr<FrameClock> FrameClock::Start(Mode mode, double frames_per_second, Tick tick) {
  const double period_ms = 1000.0 / frames_per_second;
  if (mode == Mode::kThread) {
    auto clock = std::make_unique<ThreadClock>(period_ms, std::move(tick));
    return clock->Begin() ? std::move(clock) : nullptr;
  }
  auto clock = std::make_unique<TimerClock>(period_ms, std::move(tick));
  return clock->Begin() ? std::move(clock) : nullptr;
}

}  // namespace sim
