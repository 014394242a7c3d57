// Timers, tick counts, Sleep and wait time-outs on the virtual clock.
#include "platform/win/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace {

using win_test::TestWindow;
using Tick = std::pair<std::uint64_t, UINT_PTR>;  // (clock time, timer id)

// Records every WM_TIMER with the time it arrived at.
win_test::Handler RecordTimers(std::vector<Tick>& ticks, std::function<void(HWND, UINT_PTR)> also = {}) {
  return [&ticks, also](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_TIMER) return std::nullopt;
    ticks.emplace_back(winlayer::CurrentClock().NowMs(), wParam);
    if (also) also(hwnd, wParam);
    return 0;
  };
}

// The capture interval timer is killed on entry and re-armed for the rest of
// the interval in pieces of at most 60 s.
TEST(Timer, AReArmedTimerFiresAtTheTimesItWasSetFor) {
  testing_kit::VirtualTime time;
  const UINT pieces[] = {60000, 60000, 30000};
  std::size_t next = 1;
  std::vector<Tick> ticks;
  TestWindow window(RecordTimers(ticks, [&](HWND hwnd, UINT_PTR id) {
    KillTimer(hwnd, id);
    if (next < std::size(pieces)) SetTimer(hwnd, id, pieces[next++], nullptr);
  }));
  ASSERT_EQ(SetTimer(window, 2, pieces[0], nullptr), 2u);
  testing_kit::PumpFor(300000);
  EXPECT_EQ(ticks, (std::vector<Tick>{{60000, 2}, {120000, 2}, {150000, 2}}));
}

TEST(Timer, TimersFireInDueOrderUntilKilled) {
  testing_kit::VirtualTime time(1000);
  std::vector<Tick> ticks;
  TestWindow window(RecordTimers(ticks, [](HWND hwnd, UINT_PTR id) {
    if (id == 4) KillTimer(hwnd, 4);  // a one-shot
  }));
  SetTimer(window, 1, 500, nullptr);
  SetTimer(window, 3, 2000, nullptr);
  SetTimer(window, 4, 700, nullptr);
  testing_kit::PumpFor(2000);
  EXPECT_EQ(ticks, (std::vector<Tick>{{1500, 1}, {1700, 4}, {2000, 1}, {2500, 1}, {3000, 1}, {3000, 3}}));
  ticks.clear();
  EXPECT_TRUE(KillTimer(window, 1));
  EXPECT_FALSE(KillTimer(window, 1));
  EXPECT_FALSE(KillTimer(window, 4));
  testing_kit::PumpFor(2000);
  EXPECT_EQ(ticks, (std::vector<Tick>{{5000, 3}}));
}

TEST(Timer, SettingAgainRestartsAndOverdueTicksCollapseIntoOne) {
  testing_kit::VirtualTime time;
  std::vector<Tick> ticks;
  TestWindow window(RecordTimers(ticks));
  SetTimer(window, 7, 100, nullptr);
  time.Advance(80);
  SetTimer(window, 7, 100, nullptr);  // restarts: due at 180, not 100
  testing_kit::PumpFor(100);
  EXPECT_EQ(ticks, (std::vector<Tick>{{180, 7}}));
  ticks.clear();
  time.Advance(1000);  // ten periods pass while nobody looks
  testing_kit::PumpWaiting();
  EXPECT_EQ(ticks, (std::vector<Tick>{{1180, 7}}));
  testing_kit::PumpFor(100);
  EXPECT_EQ(ticks, (std::vector<Tick>{{1180, 7}, {1280, 7}}));
  EXPECT_EQ(winlayer::NextTimerDue(), std::optional<std::uint64_t>(1380));
  // Periods below the minimum are raised to it.
  SetTimer(window, 8, 1, nullptr);
  ticks.clear();
  testing_kit::PumpFor(10);
  EXPECT_EQ(ticks, (std::vector<Tick>{{1290, 8}}));
}

TEST(Timer, TimersOfADestroyedWindowAreGone) {
  testing_kit::VirtualTime time;
  std::vector<Tick> ticks;
  auto window = std::make_unique<TestWindow>(RecordTimers(ticks));
  SetTimer(*window, 1, 100, nullptr);
  window.reset();
  EXPECT_EQ(winlayer::NextTimerDue(), std::nullopt);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x7FFFFFF0), 1, 100, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(Clock, TickCountWrapsAndSleepMovesVirtualTimeOnTheTestThread) {
  testing_kit::VirtualTime time(0xFFFFFF00);
  const DWORD before = GetTickCount();
  EXPECT_EQ(before, 0xFFFFFF00u);
  Sleep(0x200);
  const DWORD after = GetTickCount();
  EXPECT_EQ(after, 0x100u);
  EXPECT_EQ(static_cast<DWORD>(after - before), 0x200u);  // unsigned differences survive the wrap
  EXPECT_EQ(GetTickCount64(), 0x100000100u);
}

// Waits until a worker is blocked on the virtual clock with this deadline.
void AwaitWaiter(winlayer::VirtualClock& clock, std::uint64_t deadline) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (clock.NextWaitDeadline() != std::optional<std::uint64_t>(deadline)) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the worker never started waiting";
    std::this_thread::yield();
  }
}

TEST(Clock, OtherThreadsSleepAndTimeOutOnlyWhenTheTestMovesTime) {
  testing_kit::VirtualTime time(100);
  struct Shared {
    HANDLE never;
    std::atomic<DWORD> wait_result{0};
    std::atomic<bool> slept{false};
  } shared{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* shared = static_cast<Shared*>(parameter);
        shared->wait_result = WaitForSingleObject(shared->never, 5000);
        Sleep(1000);
        shared->slept = true;
        return 0;
      },
      &shared, 0, nullptr);
  AwaitWaiter(time.clock(), 5100);
  time.Advance(4999);
  EXPECT_EQ(shared.wait_result.load(), 0u);  // still waiting
  AwaitWaiter(time.clock(), 5100);
  time.Advance(1);
  AwaitWaiter(time.clock(), 6100);
  EXPECT_EQ(shared.wait_result.load(), WAIT_TIMEOUT);
  EXPECT_FALSE(shared.slept);
  time.Advance(1000);
  EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(shared.slept);
  CloseHandle(worker);
  CloseHandle(shared.never);
}

// The test's thread polls a worker's progress the way a GUI thread waits
// for a move's end: it sleeps a little at a time and looks. The worker runs
// everything due by a time before that time shows, however late the system
// schedules it; the last move of time finds it ended and does not wait.
TEST(Clock, AThreadWokenByAMoveOfTimeRunsToItsNextWaitFirst) {
  testing_kit::VirtualTime time(0);
  constexpr int kRounds = 50;
  struct Shared {
    HANDLE never;
    std::atomic<int> rounds{0};
  } shared{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* shared = static_cast<Shared*>(parameter);
        for (int i = 0; i < kRounds; ++i) {
          if (WaitForSingleObject(shared->never, 100) != WAIT_TIMEOUT) return 1;
          // Some real work, however long the system takes to run it.
          const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
          while (std::chrono::steady_clock::now() < until) {
          }
          ++shared->rounds;
        }
        return 0;
      },
      &shared, 0, nullptr);
  AwaitWaiter(time.clock(), 100);
  for (int i = 1; i <= kRounds; ++i) {
    Sleep(100);
    ASSERT_EQ(shared.rounds.load(), i);
  }
  EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeThread(worker, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(worker);
  CloseHandle(shared.never);
}

}  // namespace
