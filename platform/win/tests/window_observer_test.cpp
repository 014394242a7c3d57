// Window observers, the pump hook and tasks run on a window's thread.
#include "platform/win/window_observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/pump_hook.h"
#include "testing/test_window.h"
#include "platform/win/windows.h"

namespace {

using win_test::TestWindow;
using win_test::WindowOptions;
using winlayer::WindowChange;

class Recorder final : public winlayer::WindowObserver {
 public:
  Recorder() { winlayer::AddWindowObserver(this); }
  ~Recorder() override { winlayer::RemoveWindowObserver(this); }
  void OnWindowChange(HWND hwnd, WindowChange change) override { changes.emplace_back(hwnd, change); }
  std::vector<std::pair<HWND, WindowChange>> changes;
};

TEST(WindowObserver, SeesALifeFromCreationToDestruction) {
  Recorder recorder;
  HWND hwnd;
  {
    TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW});
    hwnd = window;
    ShowWindow(window, SW_SHOW);
    MoveWindow(window, 10, 20, 300, 200, TRUE);  // moved only: same size
    MoveWindow(window, 10, 20, 320, 200, TRUE);
    SetWindowText(window, "Beam");
    SetWindowLong(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL));
    ShowWindow(window, SW_HIDE);
  }
  EXPECT_EQ(recorder.changes, (std::vector<std::pair<HWND, WindowChange>>{
                                  {hwnd, WindowChange::kCreated},
                                  {hwnd, WindowChange::kShown},
                                  {hwnd, WindowChange::kMoved},
                                  {hwnd, WindowChange::kSized},
                                  {hwnd, WindowChange::kText},
                                  {hwnd, WindowChange::kStyle},
                                  {hwnd, WindowChange::kHidden},
                                  {hwnd, WindowChange::kHidden},  // destroying hides without messages
                                  {hwnd, WindowChange::kDestroyed},
                              }));
}

TEST(EnumWindows, ListsTheTopLevelWindowsOfTheProcessOrOfAThread) {
  TestWindow first({}, WindowOptions{WS_POPUP});
  TestWindow second({}, WindowOptions{WS_POPUP});
  TestWindow child({}, WindowOptions{WS_CHILD, 0, first});
  std::vector<HWND> seen;
  const auto collect = [](HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
  };
  EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&seen)));
  EXPECT_EQ(seen, (std::vector<HWND>{second, first}));  // newest on top; no children
  HWND other_thread_window = nullptr;
  std::thread other([&] {
    other_thread_window =
        CreateWindow(win_test::TestWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::vector<HWND> own;
    EnumThreadWindows(GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&own));
    EXPECT_EQ(own, (std::vector<HWND>{other_thread_window}));
    DestroyWindow(other_thread_window);
  });
  other.join();
  const auto stop = [](HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return FALSE;
  };
  int calls = 0;
  EXPECT_FALSE(EnumWindows(stop, reinterpret_cast<LPARAM>(&calls)));
  EXPECT_EQ(calls, 1);
}

class CountingHook final : public winlayer::PumpHook {
 public:
  void Pump() override {
    ++pumps;
    PostMessage(nullptr, WM_USER + 1, pumps, 0);  // what a presenter does with input
  }
  int pumps = 0;
};

TEST(PumpHook, ARequestFromAnotherThreadWakesGetMessageAndRunsThePumpOnce) {
  CountingHook hook;
  winlayer::SetPumpHook(&hook);
  const DWORD gui = GetCurrentThreadId();
  std::thread source([gui] { EXPECT_TRUE(winlayer::RequestPump(gui)); });
  MSG msg{};
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
  source.join();
  EXPECT_EQ(msg.message, WM_USER + 1u);
  EXPECT_EQ(hook.pumps, 1);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // the request was used up
  EXPECT_EQ(hook.pumps, 1);
  winlayer::SetPumpHook(nullptr);
}

// Another thread hands the GUI thread tasks while it sleeps in GetMessage:
// they run there, in order, at its next look; one handed by a task waits for
// the look after, and a look inside a task runs those waiting behind it.
TEST(RunOnThread, TasksRunInOrderOnTheThreadThatLooksAtItsQueue) {
  const DWORD gui = GetCurrentThreadId();
  MSG msg{};
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread has a queue now
  std::string order;
  std::vector<DWORD> ran_on;
  auto note = [&](char c) {
    order += c;
    ran_on.push_back(GetCurrentThreadId());
  };
  std::thread source([&] {
    EXPECT_TRUE(winlayer::RunOnThread(gui, [&] {
      note('a');
      MSG nested;
      PeekMessage(&nested, nullptr, 0, 0, PM_NOREMOVE);  // runs 'b' inside 'a'
      note('A');
    }));
    EXPECT_TRUE(winlayer::RunOnThread(gui, [&] {
      note('b');
      EXPECT_TRUE(winlayer::RunOnThread(gui, [&] { note('c'); }));
    }));
    EXPECT_TRUE(PostThreadMessage(gui, WM_USER, 0, 0));
  });
  source.join();
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(order, "abA");  // 'c' came while this look ran: it waits
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(order, "abAc");
  for (DWORD thread : ran_on) EXPECT_EQ(thread, gui);
}

// A task handed to a thread that sleeps in WaitMessage wakes it; the tasks of
// a thread that ends are dropped unrun (what they hold is let go), and none
// can be handed to it afterwards.
TEST(RunOnThread, WakesWaitMessageAndIsDroppedWhenTheThreadEnds) {
  const DWORD gui = GetCurrentThreadId();
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  bool woke = false;
  std::thread source([gui, &woke] { EXPECT_TRUE(winlayer::RunOnThread(gui, [&woke] { woke = true; })); });
  EXPECT_EQ(WaitMessage(), TRUE);
  source.join();
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(woke);

  auto held = std::make_shared<int>(0);
  std::atomic<DWORD> worker_id{0};
  std::atomic<bool> handed{false};
  bool ran = false;
  std::thread worker([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread has a queue now
    worker_id = GetCurrentThreadId();
    while (!handed) std::this_thread::yield();
  });
  while (worker_id == 0) std::this_thread::yield();
  EXPECT_TRUE(winlayer::RunOnThread(worker_id, [&ran, held] { ran = true; }));
  handed = true;
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(winlayer::RunOnThread(worker_id, [] {}));
}

}  // namespace
