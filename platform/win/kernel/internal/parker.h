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
  Parker();  // on the owning thread

  // Wakes the thread, or makes its next Park return at once. Any thread.
  void Unpark();

  // Only the owning thread: blocks until unparked (or, with a time limit,
  // until `limit`), then consumes the wake-up.
  void Park();
  void ParkUntil(std::chrono::steady_clock::time_point limit);

  // The system's id of the owning thread.
  int thread_id() const { return thread_id_; }

 private:
  enum State : int { kEmpty, kNotified, kParked };

  bool BeginPark(std::unique_lock<std::mutex>& lock);

  const int thread_id_;  // the system's id of the owning thread
  std::atomic<int> state_{kEmpty};
  std::mutex mutex_;
  std::condition_variable wake_;
};

// The calling thread's system id.
int ThisThreadId();

// Whether no thread of the process but `except` (a system id) is running or
// ready to run: all are blocked somewhere.
bool OthersBlocked(int except);

// The calling thread's parker. Shared, so that a queue or a waiting sender can
// still unpark it safely while the thread is ending.
Parker& CurrentParker();
std::shared_ptr<Parker> CurrentParkerShared();

}  // namespace winlayer::internal
