/*
 * Runs each start function on a detached std::thread and tracks it through a shared ThreadObject,
 * which both the thread and its handle refer to. The new thread publishes its id, waits at a
 * suspension gate, then calls the start function. Its return value is held in a thread_local until
 * that is destroyed, and only then does the object become signalled. Finished state and exit code
 * are under the wait lock, the suspend count under a separate mutex.
 */
#include "platform/win/kernel/thread.h"

#include <unistd.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/waitable.h"

namespace {

class ThreadObject final : public winlayer::Waitable {
 public:
  explicit ThreadObject(DWORD suspend_count) : suspend_count_(suspend_count) {}

  // Nothing resets finished_ and Acquire is not overridden, so a finished thread satisfies every
  // later wait.
  bool IsSignaled(DWORD) const override { return finished_; }

  void Finish(DWORD exit_code) {
    ChangeState([&] {
      finished_ = true;
      exit_code_ = exit_code;
    });
  }

  DWORD ExitCode() {
    std::lock_guard lock(WaitLock());
    return finished_ ? exit_code_ : STILL_ACTIVE;
  }

  void WaitUntilResumed() {
    std::unique_lock lock(gate_mutex_);
    gate_.wait(lock, [this] { return suspend_count_ == 0; });
  }

  // Returns the count before the call: 1 for the call that releases a suspended thread, 0 when it
  // was not suspended, where the count stays at 0.
  DWORD Resume() {
    std::lock_guard lock(gate_mutex_);
    const DWORD previous = suspend_count_;
    if (suspend_count_ > 0 && --suspend_count_ == 0) gate_.notify_all();
    return previous;
  }

 private:
  bool finished_ = false;  // under the wait lock
  DWORD exit_code_ = 0;    // under the wait lock

  std::mutex gate_mutex_;
  std::condition_variable gate_;
  DWORD suspend_count_;  // under gate_mutex_
};

// Signals the thread object when the thread has ended. It is the thread's
// first thread_local, so it goes last: the thread's queue and windows are gone
// by the time a waiter wakes.
struct ExitSignal {
  std::shared_ptr<ThreadObject> object;
  DWORD exit_code = 0;
  ~ExitSignal() {
    if (object) object->Finish(exit_code);
  }
};

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creation_flags, LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>((creation_flags & CREATE_SUSPENDED) ? 1 : 0);
  std::promise<DWORD> started;
  std::future<DWORD> started_id = started.get_future();
  try {
    std::thread([object, start, parameter, started = std::move(started)]() mutable {
      thread_local ExitSignal exit_signal;
      exit_signal.object = object;
      // Must come before WaitUntilResumed: CreateThread blocks on this id, so a suspended thread
      // would otherwise never let its creator return to resume it.
      started.set_value(GetCurrentThreadId());
      object->WaitUntilResumed();
      // Only stored here; ExitCode keeps answering STILL_ACTIVE until the destructor of
      // exit_signal calls Finish.
      exit_signal.exit_code = start(parameter);
    }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const DWORD id = started_id.get();
  if (thread_id) *thread_id = id;
  return winlayer::InsertHandle(object);
}

DWORD ResumeThread(HANDLE thread) {
  std::shared_ptr<ThreadObject> object = winlayer::LookupHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  return object->Resume();
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  std::shared_ptr<ThreadObject> object = winlayer::LookupHandleAs<ThreadObject>(thread);
  if (!object || !exit_code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exit_code = object->ExitCode();
  return TRUE;
}

DWORD GetCurrentThreadId() {
  thread_local const DWORD id = static_cast<DWORD>(::gettid());
  return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
