/*
 * Runs the calling thread's messages until a condition holds or a deadline on the current clock
 * passes. Each turn drains the queue, asks the condition and only then lets time pass: by blocking
 * for input under a real clock, by jumping to the nearest deadline under a virtual one. Polling
 * and pumping for a fixed time are built on that loop.
 */
#include "testing/message_pump.h"

#include <algorithm>

#include "platform/win/message_queue.h"
#include "platform/win/timer.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/waiting_messages.h"

namespace testing_kit {

bool PumpWaiting() {
  // Rounds until nothing waits: what the handlers post meanwhile too.
  for (;;) {
    if (!winlayer::PumpWaitingMessages()) return false;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT) != WAIT_OBJECT_0) return true;
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  winlayer::Clock& clock = winlayer::CurrentClock();
  auto* virtual_clock = dynamic_cast<winlayer::VirtualClock*>(&clock);
  const std::uint64_t end = clock.NowMs() + timeout_ms;
  for (;;) {
    if (!PumpWaiting()) return done();
    if (done()) return true;
    const std::uint64_t now = clock.NowMs();
    if (now >= end) return false;
    if (!virtual_clock) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
      continue;
    }
    std::uint64_t next = end;
    if (std::optional<std::uint64_t> timer = winlayer::NextTimerDue()) next = std::min(next, *timer);
    if (std::optional<std::uint64_t> wait = virtual_clock->NextWaitDeadline()) next = std::min(next, *wait);
    // With now 100, end 600, a timer at 160 and a wait at 130, the clock goes to 130. The step of
    // at least 1 ms keeps a deadline already reached from stalling the loop.
    virtual_clock->AdvanceTo(std::max(next, now + 1));
  }
}

bool PollUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  constexpr DWORD kLookEveryMs = 50;
  winlayer::Clock& clock = winlayer::CurrentClock();
  const std::uint64_t end = clock.NowMs() + timeout_ms;
  for (;;) {
    const std::uint64_t now = clock.NowMs();
    if (now >= end) return done();
    if (PumpUntil(done, static_cast<DWORD>(std::min<std::uint64_t>(kLookEveryMs, end - now)))) return true;
  }
}

void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

}  // namespace testing_kit
