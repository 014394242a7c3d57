// Threads: messages posted from a worker, calls handed to the GUI thread,
// suspended start, termination and freeing.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/synchronize.h"
#include "platform/vcl/thread.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/post.h"
#include "testing/message_pump.h"

namespace vcl {
namespace {

// Test double whose work is a closure. The using lines make protected members of TThread public,
// so a body handed its TWorker& can call them. The base is constructed suspended, so body_ is in
// place before Execute can run it; each test has to call Resume itself.
class TWorker : public TThread {
 public:
  explicit TWorker(std::function<void(TWorker&)> body) : TThread(true), body_(std::move(body)) {}
  using TThread::SetReturnValue;
  using TThread::Synchronize;
  using TThread::Terminated;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(TWorker&)> body_;
};

TEST(OnThreads, AThousandMessagesPostedFromAWorkerArriveInOrder) {
  TApplication app;
  std::vector<WPARAM> seen;
  // The handler runs on the thread that pumps, which here is the test's own, so seen needs no lock
  // although the posts come from the worker.
  TUtilityWindow window([&](UINT m, WPARAM w, LPARAM) {
    if (m == WM_APP) seen.push_back(w);
    return LRESULT{0};
  });
  const HWND target = window.Handle();
  TWorker worker([target](TWorker&) {
    for (WPARAM i = 0; i < 1000; ++i) PostMessage(target, WM_APP, i, 0);
  });
  worker.Resume();
  // Once this returns the worker has ended and its 1000 PostMessage calls have been made; the pump
  // below then only has to deliver them.
  worker.WaitFor();
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return seen.size() == 1000; }, 10000));
  // Stops the test on a short count, since the loop below indexes seen up to 999.
  ASSERT_EQ(seen.size(), 1000u);
  for (WPARAM i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
}

TEST(OnThreads, SynchronizeRunsOnTheGuiThreadWhileTheWorkerWaits) {
  TApplication app;
  const DWORD gui = GetCurrentThreadId();
  std::vector<DWORD> ran_on;
  TWorker worker([&](TWorker& self) {
    // Capturing by reference is fine because Synchronize returns only after the call has run. The
    // push_back happens on the GUI thread, so the predicate in PumpUntil reads ran_on without a
    // race.
    for (int i = 0; i < 3; ++i) self.Synchronize([&] { ran_on.push_back(GetCurrentThreadId()); });
  });
  worker.Resume();
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return ran_on.size() == 3; }, 10000));
  worker.WaitFor();
  EXPECT_EQ(ran_on, (std::vector<DWORD>{gui, gui, gui}));
}

TEST(OnThreads, WaitForOnTheGuiThreadRunsTheCallsHandedOver) {
  TApplication app;
  int calls = 0;
  TWorker worker([&](TWorker& self) {
    self.Synchronize([&] { ++calls; });
    self.SetReturnValue(7);
  });
  worker.Resume();
  EXPECT_EQ(worker.WaitFor(), 7);  // would hang if the call were left waiting
  EXPECT_EQ(calls, 1);
}

TEST(OnThreads, AnExceptionInASynchronizedCallReachesTheWorker) {
  TApplication app;
  std::string caught;
  TWorker worker([&](TWorker& self) {
    try {
      self.Synchronize([] { throw EConvertError("bad"); });
    } catch (const EConvertError& e) {
      // Written on the worker and read by the test only after WaitFor, so the string needs no
      // lock.
      caught = e.Message;
    }
  });
  worker.Resume();
  worker.WaitFor();
  EXPECT_EQ(caught, "bad");
}

TEST(OnThreads, ASuspendedThreadWaitsForResumeAndEndsOnTerminate) {
  TApplication app;
  // Both are atomic because the test reads them while the worker may be writing. The wait for
  // loops to leave 0 ensures that Terminate arrives when the body is already looping, not before
  // it began.
  std::atomic<int> loops{0};
  std::atomic<bool> started{false};
  TWorker worker([&](TWorker& self) {
    started = true;
    while (!self.Terminated()) {
      ++loops;
      Sleep(1);
    }
  });
  EXPECT_TRUE(worker.Suspended());
  EXPECT_FALSE(started.load());
  worker.Resume();
  while (loops.load() == 0) Sleep(1);
  worker.Terminate();
  worker.WaitFor();
  EXPECT_TRUE(worker.Finished());
}

TEST(OnThreads, FreeOnTerminateFreesItselfAfterOnTerminateRanOnTheGuiThread) {
  TApplication app;
  const DWORD gui = GetCurrentThreadId();
  // Set by the destructor, which runs on the worker after OnTerminate has returned. The final loop
  // therefore waits for it: without that wait this local could go out of scope while the
  // destructor still holds a reference to it.
  std::atomic<bool> freed{false};
  DWORD terminate_ran_on = 0;

  class TSelfFreeing : public TWorker {
   public:
    TSelfFreeing(std::atomic<bool>& freed) : TWorker([](TWorker&) {}), freed_(freed) { FreeOnTerminate = true; }
    ~TSelfFreeing() override { freed_ = true; }

   private:
    std::atomic<bool>& freed_;
  };
  auto* thread = new TSelfFreeing(freed);
  // Assigned before Resume, because Run looks at OnTerminate on the worker as soon as the body
  // ends. After Resume the test no longer touches the object, which may already be gone.
  thread->OnTerminate = [&](TObject* sender) {
    EXPECT_EQ(sender, thread);
    terminate_ran_on = GetCurrentThreadId();
  };
  thread->Resume();
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return terminate_ran_on != 0; }, 10000));
  EXPECT_EQ(terminate_ran_on, gui);
  while (!freed.load()) Sleep(1);
}

TEST(OnThreads, AThreadNeverResumedNeverExecutes) {
  TApplication app;
  std::atomic<bool> ran{false};
  {
    // The inner scope makes the destructor run before the check. The destructor does let the
    // suspended thread go, but marks it abandoned first, so Run returns without calling the body.
    TWorker worker([&](TWorker&) { ran = true; });
  }
  EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace vcl
