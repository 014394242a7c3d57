#include "testing/kept_time.h"

#include <chrono>

namespace testing_kit {

KeptTime::KeptTime(std::uint64_t start_ms) {
  std::promise<winlayer::VirtualClock*> made;
  std::future<winlayer::VirtualClock*> clock = made.get_future();
  keeper_ = std::thread([this, start_ms, made = std::move(made)]() mutable { Keep(start_ms, std::move(made)); });
  clock_ = clock.get();
}

KeptTime::~KeptTime() {
  stopping_ = true;
  keeper_.join();
}

void KeptTime::Keep(std::uint64_t start_ms, std::promise<winlayer::VirtualClock*> made) {
  // Made and installed here, so that this thread is its owner: its moves
  // wait until the threads they wake have gone as far as they can.
  winlayer::VirtualClock clock(start_ms);
  winlayer::ScopedClock installed(clock);
  made.set_value(&clock);
  while (!stopping_) {
    // The earliest deadline once all wait: one read before may be gone by then.
    if (clock.NextWaitDeadline() && clock.OthersQuiet()) {
      if (const std::optional<std::uint64_t> next = clock.NextWaitDeadline()) clock.AdvanceTo(*next);
      continue;
    }
    // A look at the others' states, no time of the clock.
    std::this_thread::sleep_for(std::chrono::microseconds(10));
  }
}

}  // namespace testing_kit
