#include "platform/win/kernel/internal/parker.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <string>

#include "platform/win/kernel/clock.h"

namespace winlayer::internal {

Parker::Parker() : thread_id_(ThisThreadId()) {}

int ThisThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

bool OthersBlocked(int except) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const std::string id = task.path().filename().string();
    if (id == std::to_string(except)) continue;
    // "tid (name) S ...": the state follows the last parenthesis.
    std::ifstream stat(task.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // ended meanwhile
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R') return false;
  }
  return !error;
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
