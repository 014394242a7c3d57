#include "platform/wdm/time_runner.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace wdm {

void RunInVirtualTime(winlayer::VirtualClock& clock, const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::thread worker([&] {
    work();
    std::lock_guard lock(mutex);
    done = true;
    changed.notify_all();
  });
  std::unique_lock lock(mutex);
  while (!done) {
    if (std::optional<std::uint64_t> deadline = clock.NextWaitDeadline()) {
      lock.unlock();
      clock.AdvanceTo(*deadline);
      lock.lock();
      continue;
    }
    // Nothing waits on the clock yet: let the threads run until one does or
    // the work is done. This bounds a poll; it measures no time.
    changed.wait_for(lock, std::chrono::milliseconds(1));
  }
  lock.unlock();
  worker.join();
}

}  // namespace wdm
