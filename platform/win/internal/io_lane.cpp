/*
 * Runs overlapped transfers on a lane's own thread and publishes their results. Submit marks the
 * OVERLAPPED pending and queues the work; Run takes it off, calls it with the Interrupt and passes
 * its result to CompleteOverlapped, which also finishes the transfers that Cancel removes from the
 * queue. The lane's mutex guards the queue and the running flags, and Cancel and Nudge reach a
 * running transfer through an eventfd. A separate board shared by the process lets
 * WaitUntilComplete wait without an event.
 */
#include "platform/win/internal/io_lane.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"

namespace winlayer::internal {
namespace {

constexpr ULONG_PTR kStatusCancelled = 0xC0000120;    // STATUS_CANCELLED
constexpr ULONG_PTR kStatusOfErrorBase = 0xE0000000;  // customer bit: a Win32 code below it

// Every finished transfer is announced here, for waits on an OVERLAPPED that
// has no event.
// A transfer's completion publishes its status, then sets its event: until
// both are done its OVERLAPPED is listed in `completing`.
struct CompletionBoard {
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<const OVERLAPPED*> completing;
};

CompletionBoard& Board() {
  static CompletionBoard* board = new CompletionBoard;  // lives until exit: lanes may finish then
  return *board;
}

std::atomic_ref<ULONG_PTR> StatusOf(OVERLAPPED& overlapped) { return std::atomic_ref<ULONG_PTR>(overlapped.Internal); }

}  // namespace

// The code is kept in the low bits: 5 becomes 0xE0000005, which ErrorOfStatus masks back to 5.
ULONG_PTR StatusOfError(DWORD error) {
  if (error == ERROR_SUCCESS) return 0;
  if (error == ERROR_OPERATION_ABORTED) return kStatusCancelled;
  return kStatusOfErrorBase | error;
}

DWORD ErrorOfStatus(ULONG_PTR status) {
  if (status == 0) return ERROR_SUCCESS;
  if (status == kStatusCancelled) return ERROR_OPERATION_ABORTED;
  if ((status & 0xF0000000) == kStatusOfErrorBase) return static_cast<DWORD>(status & 0x0FFFFFFF);
  return ERROR_GEN_FAILURE;
}

ULONG_PTR LoadStatus(const OVERLAPPED& overlapped) {
  // Pairs with the release store in CompleteOverlapped: a reader that sees the final status also
  // sees InternalHigh.
  return StatusOf(const_cast<OVERLAPPED&>(overlapped)).load(std::memory_order_acquire);
}

void WaitUntilComplete(const OVERLAPPED& overlapped) {
  CompletionBoard& board = Board();
  std::unique_lock lock(board.mutex);
  board.finished.wait(lock, [&] {
    // The status alone is not enough: it is published before SetEvent, so a waiter returning then
    // could free the OVERLAPPED or close its event too early.
    return LoadStatus(overlapped) != STATUS_PENDING &&
           std::find(board.completing.begin(), board.completing.end(), &overlapped) == board.completing.end();
  });
}

void CompleteOverlapped(OVERLAPPED& overlapped, HANDLE event, const IoResult& result) {
  CompletionBoard& board = Board();
  {
    std::lock_guard lock(board.mutex);
    board.completing.push_back(&overlapped);
  }
  // The status first: whoever the event wakes finds the transfer finished.
  overlapped.InternalHigh = result.bytes;
  StatusOf(overlapped).store(StatusOfError(result.error), std::memory_order_release);
  if (event) SetEvent(event);
  {
    std::lock_guard lock(board.mutex);
    std::erase(board.completing, &overlapped);
  }
  board.finished.notify_all();
}

bool Interrupt::cancelled() const {
  std::lock_guard lock(*mutex_);
  return *cancelled_;
}

// Reading an eventfd resets its count to 0, so several signals are cleared together; with
// EFD_NONBLOCK the read returns at once when there were none.
void Interrupt::Clear() const {
  std::uint64_t count;
  [[maybe_unused]] const ssize_t got = ::read(fd_.get(), &count, sizeof(count));
}

void IoLane::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // stopping_ is already set, so no Submit can add a transfer that this cancellation misses.
  Cancel(0);
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool IoLane::Idle() {
  std::lock_guard lock(mutex_);
  return queue_.empty() && !running_;
}

bool IoLane::Submit(OVERLAPPED& overlapped, Work work) {
  std::lock_guard lock(mutex_);
  if (stopping_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!thread_.joinable()) {
    interrupt_.fd_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    interrupt_.mutex_ = &mutex_;
    interrupt_.cancelled_ = &running_cancelled_;
    try {
      if (!interrupt_.fd_) throw std::system_error(errno, std::generic_category());
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
  }
  // Copied now: completion sets this event, whatever hEvent holds by then.
  const HANDLE event = overlapped.hEvent;
  overlapped.InternalHigh = 0;
  // Done while mutex_ is held, so the lane cannot take the transfer and complete it before it is
  // marked pending.
  StatusOf(overlapped).store(STATUS_PENDING, std::memory_order_release);
  if (event) ResetEvent(event);
  queue_.push_back(Pending{&overlapped, event, GetCurrentThreadId(), std::move(work)});
  wake_.notify_one();
  return true;
}

void IoLane::Cancel(DWORD thread_id) {
  std::deque<Pending> dropped;
  {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (thread_id == 0 || it->thread_id == thread_id) {
        dropped.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    // Run moves a transfer from the queue to the running state under this same lock, so a transfer
    // is found in one place or the other and none slips between.
    if (running_ && (thread_id == 0 || running_thread_ == thread_id)) {
      running_cancelled_ = true;
      Signal();
    }
  }
  // Finished after mutex_ is released, so setting events and waking waiters does not hold up the
  // lane.
  for (Pending& pending : dropped) Finish(pending, IoResult{0, ERROR_OPERATION_ABORTED});
}

void IoLane::Nudge() {
  std::lock_guard lock(mutex_);
  if (running_) Signal();
}

void IoLane::Signal() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(interrupt_.fd_.get(), &one, sizeof(one));
}

void IoLane::Finish(Pending& pending, const IoResult& result) {
  CompleteOverlapped(*pending.overlapped, pending.event, result);
}

void IoLane::Run() {
  for (;;) {
    Pending pending;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      pending = std::move(queue_.front());
      queue_.pop_front();
      running_ = true;
      running_thread_ = pending.thread_id;
      running_cancelled_ = false;
      interrupt_.Clear();  // a nudge meant for the transfer before
    }
    // A transfer that stops because it was cancelled says so itself; one that
    // finished before it noticed keeps its result, as on Windows.
    const IoResult result = pending.work(interrupt_);
    {
      std::lock_guard lock(mutex_);
      // A signal sent between the work's return and this point stays in the eventfd until the
      // Clear above removes it for the next transfer.
      running_ = false;
    }
    Finish(pending, result);
  }
}

}  // namespace winlayer::internal
