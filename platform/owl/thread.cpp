/*
 * Runs a derived class's Run on a kernel thread and tracks it through a handle and three atomics.
 * Start hands the object to Entry, which calls Run; waiting goes through the handle, while
 * GetStatus reads the finished flag.
 */
#include "platform/owl/thread.h"

#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/wait.h"

TThread::~TThread() {
  if (!thread_) return;
  // Virtual calls made here reach TThread's own Terminate, not an override that would wake a
  // blocked Run.
  TerminateAndWait();
  CloseHandle(thread_);
}

HANDLE TThread::Start() {
  if (thread_) return nullptr;
  thread_ = CreateThread(nullptr, 0, &TThread::Entry, this, 0, nullptr);
  return thread_;
}

DWORD TThread::Entry(LPVOID self) {
  auto* thread = static_cast<TThread*>(self);
  thread->exit_code_.store(thread->Run());
  // Set after the exit code, with release, so a caller that sees Finished also sees Run's result.
  thread->finished_.store(true, std::memory_order_release);
  return 0;
}

void TThread::Terminate() { terminate_.store(true, std::memory_order_release); }

DWORD TThread::WaitForExit(DWORD timeout) {
  if (!thread_) return WAIT_OBJECT_0;
  return WaitForSingleObject(thread_, timeout);
}

DWORD TThread::TerminateAndWait(DWORD timeout) {
  Terminate();
  return WaitForExit(timeout);
}

TThread::TStatus TThread::GetStatus() const {
  if (!thread_) return Created;
  return finished_.load(std::memory_order_acquire) ? Finished : Running;
}
