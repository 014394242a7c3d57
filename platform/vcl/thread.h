// TThread: a thread object. A derived class puts its work in Execute, which
// polls Terminated; Synchronize runs a call on the GUI thread meanwhile.
//
//   class TReader : public TThread {
//    public:
//     TReader() : TThread(true) { FreeOnTerminate = true; }
//    protected:
//     void Execute() override {
//       while (!Terminated()) { ... Synchronize([this] { Show(data); }); }
//     }
//   };
//   (new TReader)->Resume();
//
// Made suspended, the thread starts at Resume (or Start). After Execute it
// runs OnTerminate on the GUI thread, then frees itself when FreeOnTerminate.
// WaitFor on the GUI thread keeps running the calls the thread hands over,
// so a thread that synchronizes can be waited for. Destroying a running
// thread object terminates it and waits; one never resumed never executes.
#pragma once

#include <atomic>
#include <exception>
#include <functional>

#include "platform/vcl/object.h"
#include "platform/win/kernel/windef.h"

namespace vcl {

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread : public TObject {
 public:
  explicit TThread(bool CreateSuspended);
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  std::string ClassName() const override { return "TThread"; }

  void Resume();
  void Start() { Resume(); }
  bool Suspended() const { return suspended_.load(); }
  // Asks Execute to end.
  void Terminate() { terminated_.store(true); }
  // Waits for the thread to end and returns ReturnValue.
  int WaitFor();
  bool Finished() const { return finished_.load(); }

  HANDLE Handle() const { return handle_; }
  DWORD ThreadID() const { return thread_id_; }
  // Kept for the caller; the layer's threads all run at one priority.
  TThreadPriority Priority = tpNormal;
  std::atomic<bool> FreeOnTerminate{false};
  TNotifyEvent OnTerminate;
  int ReturnValue() const { return return_value_.load(); }
  // An exception that escaped Execute.
  std::exception_ptr FatalException() const { return fatal_; }

 protected:
  virtual void Execute() = 0;
  bool Terminated() const { return terminated_.load(); }
  void SetReturnValue(int value) { return_value_.store(value); }
  void Synchronize(const std::function<void()>& call);

 private:
  static DWORD Entry(LPVOID self);
  void Run();

  HANDLE handle_ = nullptr;
  DWORD thread_id_ = 0;
  std::atomic<bool> suspended_{true};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> abandoned_{false};
  std::atomic<int> return_value_{0};
  std::exception_ptr fatal_;
};

}  // namespace vcl
