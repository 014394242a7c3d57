#include "morvane/lib/row_workers.h"

#include <algorithm>
#include <chrono>

namespace morvane {
namespace {

// How long a thread that has run out of parts stays awake before it sleeps:
// the passes over one frame follow one another within tens of microseconds,
// and waking a sleeping thread costs the poster a system call per thread and
// the thread as long again before it runs. While awake it yields the
// processor to any other thread that wants it, so a busy machine loses
// nothing to the wait.
constexpr auto kAwake = std::chrono::microseconds(100);

// A yield that returns this much later gave the processor to another
// thread that wanted it.
constexpr auto kTurnTaken = std::chrono::microseconds(20);

// Waits until `changed` holds or kAwake has passed; whether it holds. Gives
// up at once when the processor is wanted by another thread: the system then
// runs a thread woken from sleep ahead of one that yielded.
template <class Changed>
bool AwakeUntil(Changed&& changed) {
  if (changed()) return true;
  auto now = std::chrono::steady_clock::now();
  const auto until = now + kAwake;
  do {
    std::this_thread::yield();
    if (changed()) return true;
    const auto before = now;
    now = std::chrono::steady_clock::now();
    if (now - before > kTurnTaken) return false;
  } while (now < until);
  return false;
}

// The state word: job number, parts, next part.
constexpr int kMaxParts = 0xFFFF;
std::uint64_t State(std::uint32_t job, int parts, int next) {
  return std::uint64_t{job} << 32 | static_cast<std::uint64_t>(parts) << 16 | static_cast<std::uint64_t>(next);
}
std::uint32_t JobOf(std::uint64_t state) { return static_cast<std::uint32_t>(state >> 32); }
int PartsOf(std::uint64_t state) { return static_cast<int>((state >> 16) & 0xFFFF); }
int NextOf(std::uint64_t state) { return static_cast<int>(state & 0xFFFF); }

}  // namespace

RowWorkers::RowWorkers(int threads) : threads_(std::clamp(threads, 1, kMaxThreads)) {}

RowWorkers::~RowWorkers() {
  stopping_.store(true, std::memory_order_release);
  posted_.fetch_add(1, std::memory_order_acq_rel);
  posted_.notify_all();
  for (std::thread& thread : pool_) thread.join();
}

int RowWorkers::Parts(int rows, int min_rows) const {
  if (rows <= 0) return 1;
  return std::clamp(rows / std::max(min_rows, 1), 1, threads_);
}

void RowWorkers::StartThreads() {
  for (int slot = static_cast<int>(pool_.size()) + 1; slot < threads_; ++slot) {
    pool_.emplace_back([this, slot] { Work(slot); });
  }
}

std::uint32_t RowWorkers::Post(const std::function<void(int, int, int)>& part, int rows, int parts, int chunk,
                               int taken, bool from_end) {
  StartThreads();
  // No part of the last job is out: the job's fields are the caller's.
  job_ = &part;
  rows_ = rows;
  chunk_ = chunk;
  from_end_ = from_end;
  finished_.store(0, std::memory_order_relaxed);
  const std::uint32_t job = JobOf(state_.load(std::memory_order_relaxed)) + 1;
  state_.store(State(job, parts, taken), std::memory_order_release);
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_all();  // no system call when every worker is awake
  return job;
}

void RowWorkers::Wake() {
  if (threads_ == 1) return;
  StartThreads();
  posted_.fetch_add(1, std::memory_order_release);
  // One system call for the caller: the thread it wakes wakes the others
  // (and a job posted before they are up wakes any still asleep).
  posted_.notify_one();
}

void RowWorkers::Run(int rows, const std::function<void(int, int, int)>& part, int min_rows) {
  const int parts = Parts(rows, min_rows);
  if (parts == 1) {
    part(0, 0, std::max(rows, 0));
    return;
  }
  const std::uint32_t job = Post(part, rows, parts, 0, 1);  // part 0 is the caller's
  int begin = 0, end = 0;
  PartRows(rows, parts, 0, begin, end);
  part(0, begin, end);
  finished_.fetch_add(1, std::memory_order_acq_rel);
  TakeParts(job, 0);
  WaitDone(parts);
}

void RowWorkers::RunChunks(int rows, int chunk, const std::function<void(int, int, int)>& part, bool from_end) {
  if (rows <= 0) rows = 0;
  // The state word holds at most kMaxParts parts.
  chunk = std::max({chunk, 1, (rows + kMaxParts - 1) / kMaxParts});
  const int parts = std::max((rows + chunk - 1) / chunk, 1);
  if (threads_ == 1 || parts == 1) {
    if (from_end && parts > 1) {
      ChunksFromEnd(rows, chunk, [&](int begin, int end) { part(0, begin, end); });
    } else {
      part(0, 0, rows);
    }
    return;
  }
  const std::uint32_t job = Post(part, rows, parts, chunk, 0, from_end);
  TakeParts(job, 0);
  WaitDone(parts);
}

void RowWorkers::WaitDone(int parts) {
  // Only the last part's end wakes the caller; a count seen before it sleeps
  // on is the count it wakes from.
  if (AwakeUntil([&] { return finished_.load(std::memory_order_acquire) == parts; })) return;
  for (int done = finished_.load(std::memory_order_acquire); done != parts;
       done = finished_.load(std::memory_order_acquire)) {
    finished_.wait(done, std::memory_order_acquire);
  }
}

void RowWorkers::TakeParts(std::uint32_t job, int slot) {
  std::uint64_t state = state_.load(std::memory_order_acquire);
  for (;;) {
    if (JobOf(state) != job || NextOf(state) >= PartsOf(state)) return;
    if (!state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      continue;
    }
    // The job cannot end before this part does: its fields hold still.
    const int parts = PartsOf(state), index = NextOf(state);
    if (chunk_ > 0) {
      int begin = index * chunk_, end = std::min(begin + chunk_, rows_);
      if (from_end_) {
        // The first chunk taken ends at the last row (as in ChunksFromEnd).
        end = rows_ - index * chunk_;
        begin = std::max(end - chunk_, 0);
      }
      (*job_)(slot, begin, end);
    } else {
      int begin = 0, end = 0;
      PartRows(rows_, parts, index, begin, end);
      (*job_)(index, begin, end);
    }
    if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
      // The caller may be asleep. Nothing of the job is touched from here.
      finished_.notify_one();
      return;
    }
    state = state_.load(std::memory_order_acquire);
  }
}

void RowWorkers::Work(int slot) {
  std::uint32_t seen = 0;
  for (;;) {
    if (!AwakeUntil([&] { return posted_.load(std::memory_order_acquire) != seen; })) {
      posted_.wait(seen, std::memory_order_acquire);
      posted_.notify_all();  // the others, when a Wake woke this one alone
    }
    if (stopping_.load(std::memory_order_acquire)) return;
    seen = posted_.load(std::memory_order_acquire);
    // The job posted last (none left to take after a Wake alone).
    TakeParts(JobOf(state_.load(std::memory_order_acquire)), slot);
  }
}

}  // namespace morvane
