// A thread's wake-up flag. Every blocking call of the layer (waits, GetMessage,
// a sender waiting for its reply, Sleep on another thread's virtual clock) is
// a loop "check the condition; park"; whatever changes a condition unparks the
// threads that may be waiting for it. An unpark that comes before the park is
// kept, so a change between the check and the park is never lost.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace winlayer::internal {

class Parker {
 public:
  // Wakes the thread, or makes its next Park return at once. Any thread.
  void Unpark();

  // Only the owning thread: blocks until unparked (or, with a time limit,
  // until `limit`), then consumes the wake-up.
  void Park();
  void ParkUntil(std::chrono::steady_clock::time_point limit);

 private:
  enum State : int { kEmpty, kNotified, kParked };

  bool BeginPark(std::unique_lock<std::mutex>& lock);

  std::atomic<int> state_{kEmpty};
  std::mutex mutex_;
  std::condition_variable wake_;
};

// The calling thread's parker. Shared, so that a queue or a waiting sender can
// still unpark it safely while the thread is ending.
Parker& CurrentParker();
std::shared_ptr<Parker> CurrentParkerShared();

}  // namespace winlayer::internal
