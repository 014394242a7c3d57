// Running the calling thread's messages in tests, and a virtual clock to run
// them against.
//
//   testing_kit::VirtualTime time;                 // installs a virtual clock
//   SetTimer(window, 2, 60000, nullptr);
//   testing_kit::PumpFor(150000);                  // 150 s of timers, at once
//   EXPECT_TRUE(testing_kit::PumpUntil([&] { return done; }, 10000));
//
// Under a virtual clock the pumps move time themselves, from one deadline to
// the next (a timer of this thread, or a wait of another thread that is
// blocked on the clock), dispatching everything that falls due on the way, so
// each handler sees the exact time it was due at. They do not wait for real
// threads: join those (or wait for their events) first. Under the real clock
// PumpUntil waits for messages up to the time-out; keep that for tests with
// real threads, as a bound on a wait that normally ends at once.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/kernel/virtual_clock.h"

namespace testing_kit {

// Dispatches every message now waiting for the calling thread (sent, posted,
// paint and due timers), and those their handlers post, without moving time. Returns false when it met
// WM_QUIT; the quit is posted again so that a loop further out still sees it.
bool PumpWaiting();

// Pumps until `done` holds (true) or `timeout_ms` of clock time have passed
// (false).
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms);

// The same, looking at `done` every 50 ms of clock time as well: for a
// condition that another process changes, which sends this thread no
// message, so that PumpUntil would look again only at its time-out.
bool PollUntil(const std::function<bool()>& done, DWORD timeout_ms);

// Pumps for `ms` of clock time: every timer that falls due meanwhile fires.
void PumpFor(DWORD ms);

// Installs a VirtualClock for its lifetime.
class VirtualTime {
 public:
  explicit VirtualTime(std::uint64_t start_ms = 0) : clock_(start_ms), installed_(clock_) {}

  winlayer::VirtualClock& clock() { return clock_; }
  std::uint64_t Now() { return clock_.NowMs(); }
  // Only moves time; the thread's own timers fire when it next pumps.
  void Advance(std::uint64_t ms) { clock_.Advance(ms); }

 private:
  winlayer::VirtualClock clock_;
  winlayer::ScopedClock installed_;
};

}  // namespace testing_kit
