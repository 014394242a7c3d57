#include "platform/win/kernel/virtual_clock.h"

#include <cassert>
#include <cstdio>

#include "platform/win/kernel/internal/parker.h"

namespace winlayer {

VirtualClock::VirtualClock(std::uint64_t start_ms)
    : now_(start_ms), date_ms_(start_ms), owner_(std::this_thread::get_id()), owner_id_(internal::ThisThreadId()) {}

VirtualClock::~VirtualClock() {
  std::lock_guard lock(mutex_);
  assert(waiting_.empty() && "a thread still waits on the virtual clock being destroyed");
}

std::uint64_t VirtualClock::NowMs() {
  std::lock_guard lock(mutex_);
  return now_;
}

std::uint64_t VirtualClock::FileTimeNow() {
  std::lock_guard lock(mutex_);
  return date_ + (now_ - date_ms_) * 10000;
}

void VirtualClock::SetFileTime(std::uint64_t file_time) {
  std::lock_guard lock(mutex_);
  date_ = file_time;
  date_ms_ = now_;
}

void VirtualClock::Park(internal::Parker& parker, std::uint64_t deadline_ms) {
  const bool timed = deadline_ms != kNoDeadline;
  std::multimap<std::uint64_t, internal::Parker*>::iterator entry;
  {
    std::lock_guard lock(mutex_);
    if (timed && now_ >= deadline_ms) return;
    // Waiting again: a move of time that woke this thread may go on.
    if (woken_.erase(&parker) != 0) settled_.notify_all();
    if (timed) entry = waiting_.emplace(deadline_ms, &parker);
  }
  parker.Park();
  if (!timed) return;
  std::lock_guard lock(mutex_);
  waiting_.erase(entry);
}

void VirtualClock::ThreadEnding(internal::Parker& parker) {
  std::lock_guard lock(mutex_);
  if (woken_.erase(&parker) != 0) settled_.notify_all();
}

void VirtualClock::ThreadStarting() {
  std::lock_guard lock(mutex_);
  ++starting_;
}

void VirtualClock::ThreadBegan() {
  internal::Parker& parker = internal::CurrentParker();
  std::lock_guard lock(mutex_);
  --starting_;
  woken_.insert(&parker);
  settled_.notify_all();
}

void VirtualClock::ThreadNotStarted() {
  std::lock_guard lock(mutex_);
  --starting_;
  settled_.notify_all();
}

void VirtualClock::Sleep(std::uint64_t ms) {
  if (std::this_thread::get_id() == owner_) {
    if (ms != kNoDeadline) Advance(ms);
    return;
  }
  const std::uint64_t deadline = ms == kNoDeadline ? kNoDeadline : NowMs() + ms;
  internal::Parker& parker = internal::CurrentParker();
  while (deadline == kNoDeadline || NowMs() < deadline) Park(parker, deadline);
}

void VirtualClock::Advance(std::uint64_t ms) {
  std::uint64_t target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + ms;
  }
  AdvanceTo(target);
}

void VirtualClock::AdvanceTo(std::uint64_t time_ms) {
  std::unique_lock lock(mutex_);
  if (time_ms <= now_) return;
  now_ = time_ms;
  for (auto it = waiting_.begin(); it != waiting_.end() && it->first <= time_ms; ++it) {
    it->second->Unpark();
    woken_.insert(it->second);
  }
  if (std::this_thread::get_id() != owner_) return;
  // The threads woken, and those just started, run until they wait again
  // before the owner goes on. One that blocks outside the layer instead (a
  // plain mutex or condition variable, a pipe) has run as far as it can once
  // no other thread of the process can run either, seen twice a look apart.
  const auto give_up = std::chrono::steady_clock::now() + kSettleLimit;
  bool quiet_before = false;
  while (starting_ != 0 || !woken_.empty()) {
    if (std::chrono::steady_clock::now() >= give_up) {
      std::fprintf(stderr, "virtual clock: a thread running at %llu ms did not wait again\n",
                   static_cast<unsigned long long>(now_));
      return;
    }
    settled_.wait_for(lock, std::chrono::milliseconds(1));
    if (starting_ != 0 || woken_.empty()) continue;
    lock.unlock();  // a thread waiting for the clock's lock must not look blocked
    const bool quiet = internal::OthersBlocked(owner_id_);
    lock.lock();
    if (quiet && quiet_before) woken_.clear();
    quiet_before = quiet;
  }
}

bool VirtualClock::OthersQuiet() {
  const auto starting = [this] {
    std::lock_guard lock(mutex_);
    return starting_ != 0;
  };
  if (starting() || !internal::OthersBlocked(owner_id_)) return false;
  // A thread just woken may not show as running yet: look again a moment later.
  std::this_thread::sleep_for(std::chrono::microseconds(20));
  return !starting() && internal::OthersBlocked(owner_id_);
}

std::optional<std::uint64_t> VirtualClock::NextWaitDeadline() {
  std::lock_guard lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  return waiting_.begin()->first;
}

}  // namespace winlayer
