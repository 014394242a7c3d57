// A clock that moves only when told to, for tests.
//
// Time starts at `start_ms` (pick a value near 2^32 to test tick-count
// wrap-around) and moves forward by Advance or AdvanceTo, which wake every wait
// whose deadline has passed. Timers fall due by the same time; a thread sees
// them the next time it looks at its queue (testing/message_pump.h steps time
// from one deadline to the next and pumps in between).
//
// Sleep on the thread that made the clock (the test's thread, which plays the
// GUI thread) moves time forward by the sleep and returns; Sleep on any other
// thread waits until the test has moved time that far. So time moves only where
// the test decides, and a test with worker threads stays deterministic. For
// the same reason GetMessage on the test's thread waits for ever for a timer:
// pump with testing/message_pump.h instead.
//
// When that thread moves time (Sleep, Advance, AdvanceTo), every thread whose
// wait on the clock the move ended runs until it waits on the layer again (or
// ends) before the move returns: what falls due by a time has happened once
// the clock shows it, however late the system schedules those threads. A
// thread that blocks outside the layer instead (a plain mutex, a pipe) is
// waited for until no thread of the process can run, and given up on after
// kSettleLimit of real time, a bound against a hang only.
// A thread announced by ThreadStarting counts as running from then on, so a
// thread that the system starts late cannot miss the time it was started for.
//
// Its time of day starts at kVirtualDate, or where SetFileTime puts it, and
// moves with the clock's milliseconds; tests pin the date with SetFileTime.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/win/kernel/clock.h"

namespace winlayer {

// 2000-01-01 00:00 UTC as a FILETIME count: where a virtual time of day starts.
inline constexpr std::uint64_t kVirtualDate = 125911584000000000;

class VirtualClock final : public Clock {
 public:
  static constexpr std::chrono::seconds kSettleLimit{10};

  explicit VirtualClock(std::uint64_t start_ms = 0);
  ~VirtualClock() override;  // no thread may still wait on it

  std::uint64_t NowMs() override;
  void Park(internal::Parker& parker, std::uint64_t deadline_ms) override;
  void Sleep(std::uint64_t ms) override;
  std::uint64_t FileTimeNow() override;
  void ThreadEnding(internal::Parker& parker) override;
  void ThreadStarting() override;
  void ThreadBegan() override;
  void ThreadNotStarted() override;

  // Sets the time of day (a FILETIME count); it moves on with the clock.
  void SetFileTime(std::uint64_t file_time);

  void Advance(std::uint64_t ms);
  void AdvanceTo(std::uint64_t time_ms);  // no-op when time_ms is not ahead

  // The earliest deadline of a thread that is blocked on this clock.
  std::optional<std::uint64_t> NextWaitDeadline();

  // Whether every thread of the process but the owner is blocked (on the
  // layer or anywhere else) and none is being started, seen so twice a
  // look apart: for an owner that keeps time for the others and moves it
  // only once none of them can go on without it (testing/kept_time.h).
  bool OthersQuiet();

 private:
  std::mutex mutex_;
  std::uint64_t now_;
  std::uint64_t date_ = kVirtualDate;  // the time of day at `date_ms_`
  std::uint64_t date_ms_;
  std::multimap<std::uint64_t, internal::Parker*> waiting_;  // threads parked with a deadline, by deadline
  std::set<internal::Parker*> woken_;  // threads a move of time woke (or just begun) that have not parked since
  int starting_ = 0;                   // threads announced that have not begun yet
  std::condition_variable settled_;    // a thread of woken_ parked again or ended
  const std::thread::id owner_;
  const int owner_id_;  // the owner's system id
};

}  // namespace winlayer
