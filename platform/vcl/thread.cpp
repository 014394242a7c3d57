/*
 * Runs a derived class's Execute on a thread of its own and ties its end to the GUI thread. The
 * constructor creates the system thread suspended; Resume lets it enter Run, which calls Execute,
 * hands OnTerminate over and then marks the object finished. Atomic flags carry requests between
 * the two sides. A wait on the GUI thread has to serve handed-over calls, or both threads would
 * block.
 */
#include "platform/vcl/thread.h"

#include "platform/vcl/exceptions.h"
#include "platform/vcl/synchronize.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/wait.h"

namespace vcl {

TThread::TThread(bool CreateSuspended) {
  MainThreadID();  // fixes the GUI thread before any worker asks
  handle_ = CreateThread(nullptr, 0, &Entry, this, CREATE_SUSPENDED, &thread_id_);
  if (!handle_) RaiseLastWin32Error();
  if (!CreateSuspended) Resume();
}

TThread::~TThread() {
  // When Run deletes the object, this executes on the thread itself, which must not wait for its
  // own end.
  if (handle_ && GetCurrentThreadId() != thread_id_) {
    if (suspended_.load()) {
      // Set before the thread is released, so that Run sees it and returns without Execute.
      abandoned_.store(true);
      suspended_.store(false);
      ResumeThread(handle_);
    } else {
      Terminate();
    }
    WaitFor();
  }
  if (handle_) CloseHandle(handle_);
}

void TThread::Resume() {
  if (suspended_.exchange(false)) ResumeThread(handle_);
}

int TThread::WaitFor() {
  if (GetCurrentThreadId() == MainThreadID()) {
    const HANDLE handles[2] = {handle_, internal::SyncEvent()};
    for (;;) {
      const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      // Also runs after the wake that reports the thread's end, so calls still queued are served
      // before leaving.
      CheckSynchronize();
      if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
    }
  } else {
    WaitForSingleObject(handle_, INFINITE);
  }
  return return_value_.load();
}

void TThread::Synchronize(const std::function<void()>& call) { vcl::Synchronize(call); }

DWORD TThread::Entry(LPVOID self) {
  static_cast<TThread*>(self)->Run();
  return 0;
}

void TThread::Run() {
  if (abandoned_.load()) return;
  try {
    Execute();
  } catch (...) {
    fatal_ = std::current_exception();
  }
  // Read before OnTerminate, so a change made by the handler has no effect.
  const bool free = FreeOnTerminate.load();
  if (OnTerminate) {
    try {
      vcl::Synchronize([this] { OnTerminate(this); });
    } catch (...) {
    }
  }
  finished_.store(true);
  // Must stay last: no member may be touched afterwards, and Entry touches none.
  if (free) delete this;
}

}  // namespace vcl
