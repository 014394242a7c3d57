#include "platform/win/internal/parker.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/win/clock.h"

namespace winlayer::internal {

Parker::Parker() : thread_id_(static_cast<int>(::syscall(SYS_gettid))) {}

bool ThreadRunnable(int thread_id) {
  // "tid (name) S ...": the state follows the last parenthesis.
  std::ifstream stat("/proc/self/task/" + std::to_string(thread_id) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R';
}

void Parker::Unpark() {
  if (state_.exchange(kNotified, std::memory_order_acq_rel) != kParked) return;
  // The parked thread holds the mutex from its state change until it sleeps;
  // taking it here makes sure the notification cannot fall in between.
  { std::lock_guard lock(mutex_); }
  wake_.notify_one();
}

// Fast path and the move to kParked; false when a wake-up was already there.
bool Parker::BeginPark(std::unique_lock<std::mutex>& lock) {
  int expected = kNotified;
  if (state_.compare_exchange_strong(expected, kEmpty, std::memory_order_acq_rel)) return false;
  lock.lock();
  expected = kEmpty;
  if (!state_.compare_exchange_strong(expected, kParked, std::memory_order_acq_rel)) {
    state_.store(kEmpty, std::memory_order_release);  // it was kNotified
    return false;
  }
  return true;
}

void Parker::Park() {
  std::unique_lock lock(mutex_, std::defer_lock);
  if (!BeginPark(lock)) return;
  for (;;) {
    wake_.wait(lock);
    int expected = kNotified;
    if (state_.compare_exchange_strong(expected, kEmpty, std::memory_order_acq_rel)) return;
  }
}

void Parker::ParkUntil(std::chrono::steady_clock::time_point limit) {
  std::unique_lock lock(mutex_, std::defer_lock);
  if (!BeginPark(lock)) return;
  while (state_.load(std::memory_order_acquire) == kParked) {
    if (wake_.wait_until(lock, limit) == std::cv_status::timeout) break;
  }
  state_.store(kEmpty, std::memory_order_release);  // consumes a wake-up that came with the time-out
}

std::shared_ptr<Parker> CurrentParkerShared() {
  // A thread that ends tells the clock, which may be waiting for it to park.
  struct ThreadParker {
    std::shared_ptr<Parker> parker = std::make_shared<Parker>();
    ~ThreadParker() { winlayer::CurrentClock().ThreadEnding(*parker); }
  };
  thread_local ThreadParker thread_parker;
  return thread_parker.parker;
}

Parker& CurrentParker() {
  thread_local Parker* parker = CurrentParkerShared().get();
  return *parker;
}

}  // namespace winlayer::internal
