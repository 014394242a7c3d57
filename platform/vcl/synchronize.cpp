/*
 * Hands calls from worker threads to the main thread through a queue in one process-wide State.
 * Synchronize queues a Call that lives on the worker's stack, signals the shared event, posts a
 * message and blocks on the Call's own event. CheckSynchronize, on the main thread, takes calls
 * out oldest first, keeps what they throw and signals each worker, which then rethrows it.
 */
#include "platform/vcl/synchronize.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/post.h"

namespace vcl {

namespace {

struct Call {
  const std::function<void()>* call;
  HANDLE done;
  std::exception_ptr error;
};

struct State {
  std::mutex mutex;
  std::deque<Call*> calls;
  std::atomic<DWORD> main_thread{0};
  std::atomic<HWND> wake{nullptr};
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

DWORD MainThreadID() {
  State& state = Shared();
  DWORD expected = 0;
  // The first asker finds 0 and stores its own id; once an id is there, the exchange fails and
  // leaves it alone.
  state.main_thread.compare_exchange_strong(expected, GetCurrentThreadId());
  return state.main_thread.load();
}

void SetMainThreadID(DWORD thread_id) { Shared().main_thread.store(thread_id); }

void Synchronize(const std::function<void()>& call) {
  if (GetCurrentThreadId() == MainThreadID()) {
    call();
    return;
  }
  State& state = Shared();
  Call entry{&call, CreateEvent(nullptr, TRUE, FALSE, nullptr), nullptr};
  {
    std::lock_guard lock(state.mutex);
    state.calls.push_back(&entry);
  }
  SetEvent(state.event);
  if (HWND wake = state.wake.load()) {
    PostMessage(wake, internal::kSyncMessage, 0, 0);
  } else {
    PostThreadMessage(state.main_thread.load(), WM_NULL, 0, 0);
  }
  WaitForSingleObject(entry.done, INFINITE);
  CloseHandle(entry.done);
  if (entry.error) std::rethrow_exception(entry.error);
}

bool CheckSynchronize() {
  if (GetCurrentThreadId() != MainThreadID()) return false;
  State& state = Shared();
  bool ran = false;
  for (;;) {
    Call* entry = nullptr;
    {
      // Held for the pop alone, so other workers can queue while a call runs.
      std::lock_guard lock(state.mutex);
      if (state.calls.empty()) break;
      entry = state.calls.front();
      state.calls.pop_front();
    }
    try {
      (*entry->call)();
    } catch (...) {
      entry->error = std::current_exception();
    }
    ran = true;
    // Must come last: once signalled, the worker may return, and the Call goes with its stack
    // frame.
    SetEvent(entry->done);
  }
  return ran;
}

namespace internal {

void SetSyncWakeWindow(HWND window) { Shared().wake.store(window); }

HANDLE SyncEvent() { return Shared().event; }

}  // namespace internal

}  // namespace vcl
