#include "platform/owl/thread.h"

#include <atomic>

#include <gtest/gtest.h>

#include "platform/win/event.h"
#include "platform/win/handle_table.h"
#include "platform/win/wait.h"

namespace {

// Counts until told to end, waking on an event between rounds.
class TCounter : public TThread {
 public:
  TCounter() : wake_(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
  ~TCounter() override {
    TerminateAndWait();
    CloseHandle(wake_);
  }
  void Terminate() override {
    TThread::Terminate();
    SetEvent(wake_);
  }
  void Kick() { SetEvent(wake_); }
  std::atomic<int> rounds{0};

 private:
  int Run() override {
    while (!ShouldTerminate()) {
      WaitForSingleObject(wake_, INFINITE);
      ++rounds;
    }
    return 7;
  }
  HANDLE wake_;
};

TEST(Thread, RunsUntilTerminatedAndReportsItsResult) {
  TCounter counter;
  EXPECT_EQ(counter.GetStatus(), TThread::Created);
  EXPECT_EQ(counter.WaitForExit(0), WAIT_OBJECT_0);  // never started: nothing to wait for
  ASSERT_NE(counter.Start(), nullptr);
  EXPECT_EQ(counter.Start(), nullptr);  // once only
  counter.Kick();
  EXPECT_EQ(counter.GetStatus(), TThread::Running);
  EXPECT_EQ(counter.TerminateAndWait(), WAIT_OBJECT_0);
  EXPECT_EQ(counter.GetStatus(), TThread::Finished);
  EXPECT_EQ(counter.GetExitCode(), 7);
  EXPECT_GE(counter.rounds.load(), 1);
}

}  // namespace
