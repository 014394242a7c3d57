/*
 * Puts one process-wide clock pointer behind the Win32 time functions. Callers go through
 * CurrentClock, which picks the installed clock or falls back to a RealClock built on first use.
 * Waits turn a relative time-out into an absolute deadline with DeadlineAfter and hand that to
 * Park. ScopedClock swaps the pointer and restores it, so nested scopes have to end in reverse
 * order of their creation.
 */
#include "platform/win/kernel/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win/kernel/internal/parker.h"

namespace winlayer {
namespace {

RealClock& DefaultClock() {
  static RealClock* clock = new RealClock;  // lives until exit: threads may still read it then
  return *clock;
}

// Null stands for the default clock. The pointer is not owned: whoever installs a clock keeps it
// alive while it is in use.
std::atomic<Clock*> installed{nullptr};

}  // namespace

std::uint64_t RealClock::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Rounds down to whole milliseconds: 5 s and 7900000 ns give 5007.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

void RealClock::Park(internal::Parker& parker, std::uint64_t deadline_ms) {
  if (deadline_ms == kNoDeadline) {
    parker.Park();
    return;
  }
  // steady_clock is CLOCK_MONOTONIC as well, so the deadline carries over as is.
  parker.ParkUntil(std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline_ms)));
}

void RealClock::Sleep(std::uint64_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  const std::uint64_t deadline = NowMs() + ms;
  for (std::uint64_t now = NowMs(); now < deadline; now = NowMs()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(deadline - now));
  }
}

std::uint64_t RealClock::FileTimeNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A system clock set before 1601 is not a time of day anybody can mean.
  const std::int64_t ticks = static_cast<std::int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100 +
                             static_cast<std::int64_t>(kFileTimeOfUnixEpoch);
  // One second after the Unix epoch, ticks is 10000000 + 116444736000000000 = 116444736010000000.
  // The sum is signed because tv_sec is negative before 1970; unsigned, a time before 1601 would
  // wrap to a huge count.
  return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 0;
}

Clock& CurrentClock() {
  Clock* clock = installed.load(std::memory_order_acquire);
  return clock ? *clock : DefaultClock();
}

ScopedClock::ScopedClock(Clock& clock) : previous_(installed.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { installed.store(previous_, std::memory_order_release); }

std::uint64_t DeadlineAfter(DWORD timeout_ms) {
  if (timeout_ms == INFINITE) return kNoDeadline;
  // Added in 64 bits, so the deadline does not wrap where the 32-bit tick count does: at
  // 4294967290 ms, a time-out of 10 gives 4294967300.
  return CurrentClock().NowMs() + timeout_ms;
}

}  // namespace winlayer

DWORD GetTickCount() { return static_cast<DWORD>(winlayer::CurrentClock().NowMs()); }

ULONGLONG GetTickCount64() { return winlayer::CurrentClock().NowMs(); }

void Sleep(DWORD ms) { winlayer::CurrentClock().Sleep(ms == INFINITE ? winlayer::kNoDeadline : ms); }
