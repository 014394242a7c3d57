// The bounded waits of the GUI thread, on the virtual clock, and the move
// watcher's lifetime.
#include "morvane/m2/motor/motor_waits.h"

#include <atomic>

#include <gtest/gtest.h>

#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/post.h"
#include "platform/win/timer.h"
#include "platform/win/kernel/wait.h"
#include "testing/message_pump.h"
#include "testing/test_window.h"

namespace {

using morvane::m2::PumpWhile;
using morvane::m2::WaitEnd;

// The predicate says whether to go on waiting: true keeps the wait pumping, false ends it with
// kDone.
TEST(PumpWhile, EndsWhenDoneCancelledOrAtItsLimitAndHandlesMessagesMeanwhile) {
  testing_kit::VirtualTime time(5000);
  int timers = 0;
  win_test::TestWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_TIMER) return std::nullopt;
    ++timers;
    return 0;
  });
  SetTimer(window, 3, 500, nullptr);

  // Nothing but the limit can end this wait. A 500 ms timer over 180000 ms gives the 360 ticks
  // expected below.
  EXPECT_EQ(PumpWhile([] { return true; }, 180000), WaitEnd::kTimedOut);
  EXPECT_EQ(time.Now(), 5000u + 180000u);
  EXPECT_EQ(timers, 360);  // the bar's timer kept running meanwhile

  const std::uint64_t start = time.Now();
  // The predicate turns false between two looks, so the end may be noticed late, but by less than
  // one look interval.
  EXPECT_EQ(PumpWhile([&] { return time.Now() < start + 1234; }, 180000), WaitEnd::kDone);
  EXPECT_GE(time.Now(), start + 1234);
  EXPECT_LT(time.Now(), start + 1234 + morvane::m2::kLookEveryMs);

  std::atomic<bool> cancel{false};
  int looks = 0;
  // The third look sets the flag yet still returns true, so only the flag can end the wait before
  // 60000 ms.
  EXPECT_EQ(PumpWhile(
                [&] {
                  if (++looks == 3) cancel = true;
                  return true;
                },
                60000, &cancel),
            WaitEnd::kCancelled);
  // With a limit of 0 the predicate still gets its look first: kDone, not kTimedOut.
  EXPECT_EQ(PumpWhile([] { return false; }, 0), WaitEnd::kDone);
  KillTimer(window, 3);
}

// Frames the thread only just keeps up with: each one's handling takes 20 ms
// and the next waits already, so the queue never empties.
TEST(PumpWhile, LooksBetweenMessagesThatNeverStopComing) {
  testing_kit::VirtualTime time(5000);
  constexpr int kEnough = 20000;  // the stream's end, so that a wait that misses its look still returns
  int frames = 0;
  win_test::TestWindow window([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER + 1) return std::nullopt;
    Sleep(20);
    // Posted before this handler returns, so the next frame is queued by the time the wait regains
    // control.
    if (++frames < kEnough) PostMessage(hwnd, WM_USER + 1, 0, 0);
    return 0;
  });

  PostMessage(window, WM_USER + 1, 0, 0);
  EXPECT_EQ(PumpWhile([&] { return frames < 3; }, 60000), WaitEnd::kDone);
  EXPECT_EQ(frames, 3) << "the move's end is seen at the first look after it";

  frames = 0;
  const std::uint64_t start = time.Now();
  // The third frame above left a fourth queued, which keeps the stream going. At 20 ms each, about
  // 50 frames fit into 1000 ms; the bound allows one frame to overrun the limit.
  EXPECT_EQ(PumpWhile([] { return true; }, 1000), WaitEnd::kTimedOut);
  EXPECT_LE(time.Now(), start + 1000 + 20);
  EXPECT_LT(frames, 60);

  MSG msg;
  // Removed without being dispatched, so the handler cannot post another frame and the queue runs
  // dry.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(PumpWhile, LeavesAQuitForTheLoopOutside) {
  PostQuitMessage(7);
  EXPECT_EQ(PumpWhile([] { return false; }, 100), WaitEnd::kDone);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST(MoveWatcher, PostsTheEndUnlessToldNotToAndIsJoinedWhenStopped) {
  std::vector<std::pair<WPARAM, LPARAM>> ends;
  win_test::TestWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != morvane::m2::kReturnMessage) return std::nullopt;
    ends.emplace_back(wParam, lParam);
    return 0;
  });
  // Declared before the watcher and so destroyed after it: the watcher's thread works with this
  // Done flag.
  morvane::m2::WaitMoveThreadParamStruct param;
  morvane::m2::MoveWatcher watcher;
  EXPECT_TRUE(param.Done);
  // Manual reset: it stays signalled once set, hence the ResetEvent before each later watch.
  HANDLE moved = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  auto watch = [moved](HANDLE stop) {
    const HANDLE both[2] = {moved, stop};
    // True means the move ended, false that the stop woke the wait. If both are signalled, the
    // lower index wins and the move counts as ended.
    return WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0;
  };

  ASSERT_TRUE(watcher.Start(param, window, watch));
  EXPECT_FALSE(param.Done);
  SetEvent(moved);
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return !ends.empty(); }, 10000));
  EXPECT_EQ(ends, (std::vector<std::pair<WPARAM, LPARAM>>{{morvane::m2::kMoveEnded, 0}}));
  EXPECT_TRUE(param.Done);

  // Told nothing more to say (an abort): the end goes unreported.
  ResetEvent(moved);
  ASSERT_TRUE(watcher.Start(param, window, watch));
  param.Done = true;
  SetEvent(moved);
  // The move's event was set before this stop, so the watch still returns true; Done alone keeps
  // the end from being posted.
  watcher.Stop();
  EXPECT_TRUE(watcher.finished());
  // Delivers whatever was posted, so an unwanted report would show up in the count.
  testing_kit::PumpWaiting();
  EXPECT_EQ(ends.size(), 1u);

  // Stopped while the move goes on: woken, joined, nothing posted.
  ResetEvent(moved);
  ASSERT_TRUE(watcher.Start(param, window, watch));
  watcher.Stop();
  EXPECT_FALSE(watcher.running());
  testing_kit::PumpWaiting();
  EXPECT_EQ(ends.size(), 1u);
  // Closed only after the last Stop, since the watching thread waits on this handle.
  CloseHandle(moved);
}

}  // namespace
