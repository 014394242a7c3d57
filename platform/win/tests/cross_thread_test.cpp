// Messages between threads: posts from workers, sends both ways, and what
// happens to a thread's windows when it ends. Real threads on the real clock;
// every wait for them is bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace {

using win_test::Handler;
using win_test::TestWindow;

constexpr DWORD kThreadBound = 10000;  // ms; waits for real threads end long before

// A thread with one window that pumps its messages until WM_QUIT.
class GuiThread {
 public:
  explicit GuiThread(Handler handler, std::function<void()> before_pump = {})
      : handler_(std::move(handler)), before_pump_(std::move(before_pump)) {
    ready_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &GuiThread::Run, this, 0, &id_);
    EXPECT_EQ(WaitForSingleObject(ready_, kThreadBound), WAIT_OBJECT_0);
  }
  ~GuiThread() {
    PostThreadMessage(id_, WM_QUIT, 0, 0);
    Join();
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  void Join() { EXPECT_EQ(WaitForSingleObject(thread_, kThreadBound), WAIT_OBJECT_0); }

  HWND hwnd() const { return hwnd_; }
  DWORD id() const { return id_; }

 private:
  static DWORD Run(LPVOID parameter) {
    auto* self = static_cast<GuiThread*>(parameter);
    TestWindow window(self->handler_);
    self->hwnd_ = window.hwnd();
    SetEvent(self->ready_);
    if (self->before_pump_) self->before_pump_();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    return 0;
  }

  Handler handler_;
  std::function<void()> before_pump_;
  HANDLE ready_;
  HANDLE thread_;
  DWORD id_ = 0;
  HWND hwnd_ = nullptr;
};

TEST(CrossThread, PostsFromAWorkerArriveOnTheGuiThreadInPostingOrder) {
  constexpr int kCount = 2000;
  std::vector<WPARAM> received;
  std::vector<DWORD> threads;
  TestWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER) return std::nullopt;
    received.push_back(wParam);
    threads.push_back(GetCurrentThreadId());
    return 0;
  });
  struct Job {
    HWND target;
    int count;
  } job{window, kCount};
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* job = static_cast<Job*>(parameter);
        for (int i = 0; i < job->count; ++i) {
          if (!PostMessage(job->target, WM_USER, static_cast<WPARAM>(i), 0)) return 1;
        }
        return 0;
      },
      &job, 0, nullptr);
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return received.size() == kCount; }, kThreadBound));
  ASSERT_EQ(WaitForSingleObject(worker, kThreadBound), WAIT_OBJECT_0);
  DWORD exit_code = 99;
  EXPECT_TRUE(GetExitCodeThread(worker, &exit_code));
  EXPECT_EQ(exit_code, 0u);
  CloseHandle(worker);
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(received[i], static_cast<WPARAM>(i));
  EXPECT_EQ(threads, std::vector<DWORD>(kCount, GetCurrentThreadId()));
}

TEST(CrossThread, SendToAnotherThreadRunsThereAndReturnsTheHandlersValue) {
  std::atomic<DWORD> ran_on{0};
  GuiThread gui([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_USER) return std::nullopt;
    ran_on = GetCurrentThreadId();
    return static_cast<LRESULT>(wParam) * 2 + lParam;
  });
  EXPECT_EQ(SendMessage(gui.hwnd(), WM_USER, 20, 2), 42);
  EXPECT_EQ(ran_on.load(), gui.id());
  EXPECT_NE(gui.id(), GetCurrentThreadId());
}

TEST(CrossThread, AHandlerThatSendsBackToTheWaitingSenderDoesNotDeadlock) {
  DWORD main_handler_thread = 0;
  TestWindow main_window([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER + 2) return std::nullopt;
    main_handler_thread = GetCurrentThreadId();
    return static_cast<LRESULT>(wParam) + 5;
  });
  const HWND back = main_window.hwnd();
  GuiThread gui([back](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER + 1) return std::nullopt;
    // The main thread is waiting inside SendMessage: it must answer this.
    return SendMessage(back, WM_USER + 2, 100, 0) + 1000;
  });
  EXPECT_EQ(SendMessage(gui.hwnd(), WM_USER + 1, 0, 0), 1105);
  EXPECT_EQ(main_handler_thread, GetCurrentThreadId());
}

// While a thread waits for its own send to be answered it takes messages sent
// to it, but not posted ones; those wait until it pumps again.
TEST(CrossThread, AWaitingSenderTakesSentMessagesButNotPostedOnes) {
  std::vector<UINT> worker_log;  // read only after the worker has ended
  std::atomic<int> logged{0};
  std::atomic<bool> in_send{false};
  HWND worker_window = nullptr;
  TestWindow main_window([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER + 1) return std::nullopt;
    // Runs while the worker waits for this very message's answer.
    PostMessage(worker_window, WM_USER + 3, 0, 0);
    SendMessage(worker_window, WM_USER + 4, 0, 0);
    return 0;
  });
  const HWND main_hwnd = main_window.hwnd();
  {
    GuiThread gui(
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
          if (message <= WM_USER) return std::nullopt;
          worker_log.push_back(message - WM_USER + (in_send ? 100 : 0));
          ++logged;
          PostMessage(main_hwnd, WM_NULL, 0, 0);  // wakes the pump below to look again
          return 0;
        },
        [&] {
          in_send = true;
          SendMessage(main_hwnd, WM_USER + 1, 0, 0);
          in_send = false;
        });
    worker_window = gui.hwnd();
    // The worker's send reaches this thread only while it pumps.
    EXPECT_TRUE(testing_kit::PumpUntil([&] { return logged == 2; }, kThreadBound));
  }
  EXPECT_EQ(worker_log, (std::vector<UINT>{104, 3}));
}

TEST(CrossThread, AThreadsWindowsAndTimersGoWhenItEnds) {
  struct Shared {
    HWND hwnd = nullptr;
    HANDLE queued;
  } shared{nullptr, CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* shared = static_cast<Shared*>(parameter);
        shared->hwnd =
            CreateWindow(win_test::TestWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetTimer(shared->hwnd, 1, 1000000, nullptr);  // never due during the test
        SetEvent(shared->queued);
        // Wait until a message sent by the main thread is queued, then end
        // without answering it.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
        return 5;
      },
      &shared, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(shared.queued, kThreadBound), WAIT_OBJECT_0);
  ASSERT_TRUE(IsWindow(shared.hwnd));
  // Timers and destruction belong to the owning thread.
  EXPECT_EQ(SetTimer(shared.hwnd, 2, 100, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DestroyWindow(shared.hwnd));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The sender is answered 0 when the receiving thread ends first.
  EXPECT_EQ(SendMessage(shared.hwnd, WM_USER, 0, 0), 0);
  ASSERT_EQ(WaitForSingleObject(worker, kThreadBound), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(shared.hwnd));
  EXPECT_FALSE(PostMessage(shared.hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  CloseHandle(worker);
  CloseHandle(shared.queued);
}

}  // namespace
