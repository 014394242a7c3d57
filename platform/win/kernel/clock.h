// The one clock of the layer. Tick counts, Sleep, timers, the time-outs of
// every wait and the time of day (system_time.h) read it, so a test that
// installs a VirtualClock controls all of them. The default is the real
// clock: CLOCK_MONOTONIC for ticks, CLOCK_REALTIME for the time of day.
//
// Install another clock only while no other thread is blocked in a wait:
// a waiting thread keeps the clock it started waiting on.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/win/kernel/windef.h"

// Milliseconds of the installed clock, cut to 32 bits: wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Blocks the calling thread for `ms` milliseconds of the installed clock
// (INFINITE: for ever). What that means under a virtual clock is told in
// virtual_clock.h.
void Sleep(DWORD ms);

namespace winlayer {

namespace internal {
class Parker;
}

inline constexpr std::uint64_t kNoDeadline = std::numeric_limits<std::uint64_t>::max();

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since the clock's origin; never goes backwards.
  virtual std::uint64_t NowMs() = 0;

  // Blocks the calling thread until `parker` is unparked (by whatever the
  // thread waits for) or the clock reaches `deadline_ms` (kNoDeadline: no time
  // limit). May return early; callers check their condition and park again.
  virtual void Park(internal::Parker& parker, std::uint64_t deadline_ms) = 0;

  // What Sleep does.
  virtual void Sleep(std::uint64_t ms) = 0;

  // The calling thread, which has parked on the layer, ends: it will not
  // park again.
  virtual void ThreadEnding(internal::Parker& parker) { (void)parker; }

  // A thread that will wait on this clock is being started (ThreadStarting,
  // on the starting thread), has begun (ThreadBegan, first thing on the new
  // thread), or could not be started after all (ThreadNotStarted).
  virtual void ThreadStarting() {}
  virtual void ThreadBegan() {}
  virtual void ThreadNotStarted() {}

  // The time of day: 100-nanosecond intervals since 1601-01-01 00:00 UTC,
  // the count a FILETIME holds. May jump (the real one follows the system's
  // clock); use NowMs to measure intervals.
  virtual std::uint64_t FileTimeNow() = 0;
};

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01, both UTC.
inline constexpr std::uint64_t kFileTimeOfUnixEpoch = 116444736000000000;

// The real clock: CLOCK_MONOTONIC, so tick counts agree between processes,
// and CLOCK_REALTIME for the time of day.
class RealClock final : public Clock {
 public:
  std::uint64_t NowMs() override;
  void Park(internal::Parker& parker, std::uint64_t deadline_ms) override;
  void Sleep(std::uint64_t ms) override;
  std::uint64_t FileTimeNow() override;
};

// The installed clock.
Clock& CurrentClock();

// Installs a clock for its lifetime and puts the previous one back.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// The deadline `timeout_ms` from now on the installed clock (INFINITE: none).
std::uint64_t DeadlineAfter(DWORD timeout_ms);

}  // namespace winlayer
