// TThread: a thread object of the class library. A derived class puts its
// work in Run; Start runs it on a new thread of the layer. Terminate only
// asks: Run polls ShouldTerminate and returns by itself.
//
//   class TWatcher : public TThread {
//     int Run() override {
//       while (!ShouldTerminate()) { ... wait for something, post it ... }
//       return 0;
//     }
//   };
//   watcher.Start();
//   ...
//   watcher.TerminateAndWait();   // before the object goes away
//
// An owner ends the thread (TerminateAndWait) before it destroys the object:
// Run belongs to the derived class, which is gone by the time this base's
// destructor runs. That destructor still waits for a thread left running, so
// none outlives its object.
#pragma once

#include <atomic>

#include "platform/win/kernel/windef.h"

class TThread {
 public:
  enum TStatus { Created, Running, Finished, Invalid };
  static constexpr DWORD NoLimit = 0xFFFFFFFF;

  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts Run on a new thread; the thread's handle, or null when it cannot
  // be started (or was started before).
  HANDLE Start();
  // Asks Run to end.
  virtual void Terminate();
  // Waits up to `timeout` ms of the layer's clock for Run to have returned:
  // WAIT_OBJECT_0, or WAIT_TIMEOUT (WAIT_OBJECT_0 at once when never started).
  DWORD WaitForExit(DWORD timeout = NoLimit);
  DWORD TerminateAndWait(DWORD timeout = NoLimit);

  TStatus GetStatus() const;
  // Run's result once it has returned.
  int GetExitCode() const { return exit_code_.load(); }

 protected:
  TThread() = default;
  virtual ~TThread();
  bool ShouldTerminate() const { return terminate_.load(std::memory_order_acquire); }

 private:
  virtual int Run() = 0;
  static DWORD Entry(LPVOID self);

  HANDLE thread_ = nullptr;
  std::atomic<bool> terminate_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> exit_code_{0};
};
