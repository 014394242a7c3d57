#include "platform/owl/thread.h"

#include <atomic>

#include <gtest/gtest.h>

#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/wait.h"

namespace {

// Counts until told to end, waking on an event between rounds and telling
// each round it finished.
class TCounter : public TThread {
 public:
  TCounter()
      : wake_(CreateEvent(nullptr, FALSE, FALSE, nullptr)), counted_(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
  ~TCounter() override {
    TerminateAndWait();
    CloseHandle(wake_);
    CloseHandle(counted_);
  }
  void Terminate() override {
    TThread::Terminate();
    SetEvent(wake_);
  }
  // One more round, waited for.
  void Round() {
    SetEvent(wake_);
    WaitForSingleObject(counted_, INFINITE);
  }
  std::atomic<int> rounds{0};

 private:
  int Run() override {
    while (!ShouldTerminate()) {
      WaitForSingleObject(wake_, INFINITE);
      ++rounds;
      SetEvent(counted_);
    }
    return 7;
  }
  HANDLE wake_;
  HANDLE counted_;
};

TEST(Thread, RunsUntilTerminatedAndReportsItsResult) {
  TCounter counter;
  EXPECT_EQ(counter.GetStatus(), TThread::Created);
  EXPECT_EQ(counter.WaitForExit(0), WAIT_OBJECT_0);  // never started: nothing to wait for
  ASSERT_NE(counter.Start(), nullptr);
  EXPECT_EQ(counter.Start(), nullptr);  // once only
  counter.Round();
  counter.Round();
  EXPECT_EQ(counter.rounds.load(), 2);
  EXPECT_EQ(counter.GetStatus(), TThread::Running);
  EXPECT_EQ(counter.TerminateAndWait(), WAIT_OBJECT_0);
  EXPECT_EQ(counter.GetStatus(), TThread::Finished);
  EXPECT_EQ(counter.GetExitCode(), 7);
}

}  // namespace
