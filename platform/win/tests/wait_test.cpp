// Events, threads and the wait calls.
#include "platform/win/kernel/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace {

constexpr DWORD kWaitBound = 10000;  // ms; waits for real threads end long before

// Each row gives the results of two waits in a row on a new event. The time-out of 0 makes each
// wait a plain look at the state, so nothing here blocks.
TEST(Event, ManualResetStaysSignalledAutoResetReleasesOneWait) {
  const struct {
    BOOL manual;
    BOOL initial;
    DWORD first;
    DWORD second;
  } kCases[] = {
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},  // the first wait resets it
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "manual " << c.manual << " initial " << c.initial);
    HANDLE event = CreateEvent(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // This matters for the manual-reset rows only; in the others the wait just before has already
    // reset the event.
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  // Named events are not supported, so asking for one gives null and not an unnamed event.
  EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, "Named"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(Wait, AnyTakesTheFirstSignalledAllTakesThemTogether) {
  HANDLE events[3];
  for (HANDLE& event : events) event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  SetEvent(events[1]);
  SetEvent(events[2]);
  // Events 1 and 2 are both signalled, and the lower index wins. Only that one is reset; event 2
  // stays signalled for the steps below.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT);  // taken
  // Not all signalled: nothing is taken.
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT);
  // Event 2 is still signalled, because the wait for any did not choose it and the failed wait for
  // all took nothing. Setting 0 and 1 therefore completes the set.
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);  // all three were taken
  for (HANDLE event : events) CloseHandle(event);
}

TEST(Wait, BadArgumentsFail) {
  HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  // The handle itself is valid but its object cannot be waited for, which must give the same error
  // as a closed handle.
  HANDLE plain = winlayer::InsertHandle(std::make_shared<winlayer::KernelObject>());  // not waitable
  HANDLE twice[] = {event, event};
  // One more than the limit. All entries are the same signalled event, so the count is the only
  // thing wrong, and the wait below with exactly the limit succeeds.
  HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
  for (HANDLE& h : many) h = event;
  const struct {
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } kCases[] = {
      {0, twice, FALSE, ERROR_INVALID_PARAMETER}, {MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
      {1, &closed, FALSE, ERROR_INVALID_HANDLE},  {1, &plain, FALSE, ERROR_INVALID_HANDLE},
      {2, twice, TRUE, ERROR_INVALID_PARAMETER},  // one object twice in a wait for all
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);  // fine when any one will do
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(plain);
  CloseHandle(event);
}

TEST(Thread, ItsHandleIsSignalledWithTheExitCodeWhenTheFunctionReturns) {
  // Lives on the test's stack while the thread uses it, so the test must see the thread end before
  // it returns.
  struct Shared {
    // Holds the thread back, so that the checks for a running thread cannot come too late.
    HANDLE go;
    std::atomic<DWORD> id{0};
  } shared{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* shared = static_cast<Shared*>(parameter);
        shared->id = GetCurrentThreadId();
        WaitForSingleObject(shared->go, INFINITE);
        return 7;
      },
      &shared, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  // Until the function returns, the exit code reads as STILL_ACTIVE.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  SetEvent(shared.go);
  EXPECT_EQ(WaitForSingleObject(thread, kWaitBound), WAIT_OBJECT_0);
  // Unlike an auto-reset event, a thread's handle is not used up by a wait.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  // Compared only after the thread has ended, when its store has surely been made.
  EXPECT_EQ(shared.id.load(), id);
  CloseHandle(thread);
  CloseHandle(shared.go);
}

TEST(Thread, ASuspendedThreadStartsOnResume) {
  std::atomic<bool> ran{false};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        *static_cast<std::atomic<bool>*>(parameter) = true;
        return 0;
      },
      &ran, CREATE_SUSPENDED, nullptr);
  // The thread cannot run before it is resumed, so this check and the next do not depend on
  // scheduling.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(ran);
  // The result is the suspend count before the call: 1 for a thread created suspended, 0 once it
  // runs or has ended. A closed handle gives -1 as a DWORD.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, kWaitBound), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
  EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
}

TEST(Wait, MsgWaitEndsForQueueInputOrTheObject) {
  MSG msg;
  // Empties the queue first, since a message left over on this thread would end the waits below at
  // once.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  PostMessage(nullptr, WM_USER, 0, 0);
  // Queue input is reported as the index after the last handle, which is 1 with one handle.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, 0), WAIT_TIMEOUT);  // no mask: objects only
  // Removes the WM_USER message, so that the next wait can end only through the event.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  SetEvent(event);
  // This wait also resets the event, so the unlimited wait below can end only through the worker's
  // message.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  // A post from another thread ends a wait with no time limit.
  struct Job {
    // Taken on the test's thread before the worker starts; asked for in the worker, it would be
    // the worker's own id.
    DWORD target;
  } job{GetCurrentThreadId()};
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        return PostThreadMessage(static_cast<Job*>(parameter)->target, WM_USER + 1, 0, 0) ? 0 : 1;
      },
      &job, 0, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  EXPECT_EQ(WaitForSingleObject(worker, kWaitBound), WAIT_OBJECT_0);
  // Waiting for all objects together with queue input is refused.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
  CloseHandle(worker);
  CloseHandle(event);
}

}  // namespace

namespace {

// A thread's own timer falling due ends its MsgWaitForMultipleObjects at
// that time, on the virtual clock, whether or not the wait has a time limit
// of its own further off.
TEST(Wait, MsgWaitEndsWhenTheThreadsTimerFallsDue) {
  for (const DWORD limit : {DWORD{60000}, INFINITE}) {
    SCOPED_TRACE(limit);
    // Each pass has a new clock at 1000 ms, so a timer of 500 ms falls due at 1500.
    testing_kit::VirtualTime time(1000);
    struct Job {
      DWORD limit;
      // Set only once the timer exists. If time moved earlier, the timer would be armed at 1500
      // and fall due at 2000.
      HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
      DWORD result = 0;
      DWORD woke_at = 0;
      UINT message = 0;
    } job{limit};
    DWORD worker_id = 0;
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
          auto& job = *static_cast<Job*>(parameter);
          // Without a window the timer belongs to the calling thread, so the worker must set it
          // itself. The returned id is needed to kill it.
          const UINT_PTR timer = SetTimer(nullptr, 0, 500, nullptr);
          SetEvent(job.ready);
          // With no handles, queue input has index 0, so the timer gives WAIT_OBJECT_0 itself.
          job.result = MsgWaitForMultipleObjects(0, nullptr, FALSE, job.limit, QS_ALLINPUT);
          job.woke_at = GetTickCount();
          MSG msg;
          if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) job.message = msg.message;
          KillTimer(nullptr, timer);
          return 0;
        },
        &job, 0, &worker_id);
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(WaitForSingleObject(job.ready, kWaitBound), WAIT_OBJECT_0);  // its timer is set
    // Moves time exactly to the due time, far short of the 60,000 ms limit in the first pass.
    time.Advance(500);
    // The worker may reach its wait after the move: it then ends at once.
    // Real time bounds only that.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WaitForSingleObject(worker, 0) != WAIT_OBJECT_0 && std::chrono::steady_clock::now() < bound) {
      std::this_thread::yield();
    }
    // The worker still uses job on this stack, so even a failed pass must bring it to an end: a
    // limited wait by moving time past its limit, an unlimited one by posting a message.
    if (WaitForSingleObject(worker, 0) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the wait went on past the timer";
      time.Advance(limit == INFINITE ? 0 : 60000);
      if (limit == INFINITE) PostThreadMessage(worker_id, WM_USER, 0, 0);
    }
    EXPECT_EQ(WaitForSingleObject(worker, kWaitBound), WAIT_OBJECT_0);
    EXPECT_EQ(job.result, WAIT_OBJECT_0);
    EXPECT_EQ(job.woke_at, 1500u);
    EXPECT_EQ(job.message, static_cast<UINT>(WM_TIMER));
    CloseHandle(worker);
    CloseHandle(job.ready);
  }
}

}  // namespace
