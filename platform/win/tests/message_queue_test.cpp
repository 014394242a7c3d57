/*
 * Drives a thread's message queue through the Windows calls: posts go in, PeekMessage or
 * GetMessage takes them out, and DispatchMessage hands them to a window's procedure or a timer's.
 * The queue and the key states belong to more than one test, so tests that could leave something
 * behind drain the queue or put the keys back. Virtual time turns message stamps and timer ticks
 * into exact numbers.
 */
#include "platform/win/message_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_window.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"

namespace {

using testing_kit::Posted;
using win_test::TestWindow;

// Drains what an earlier failure may have left in this thread's queue.
void DrainQueue() {
  // Messages are taken but not dispatched, so no window procedure runs for them.
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(MessageQueue, PostedMessagesComeOutInOrderAndFiltersPickTheirOwn) {
  testing_kit::VirtualTime time(5000);
  TestWindow first;
  TestWindow second;
  ASSERT_TRUE(PostMessage(first, WM_USER + 1, 1, 10));
  ASSERT_TRUE(PostMessage(second, WM_USER + 2, 2, 20));
  time.Advance(7);
  ASSERT_TRUE(PostMessage(first, WM_USER + 3, 3, 30));
  ASSERT_TRUE(PostMessage(nullptr, WM_USER + 4, 4, 40));  // a thread message

  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  // The stamp is the time of posting: the clock already stands at 5007 here.
  EXPECT_EQ(msg.time, 5000u);

  const struct {
    HWND hwnd;
    UINT min;
    UINT max;
    UINT expected;  // 0: nothing matches
  } kCases[] = {
      {second.hwnd(), 0, 0, WM_USER + 2},
      {nullptr, WM_USER + 3, WM_USER + 4, WM_USER + 3},
      {reinterpret_cast<HWND>(-1), 0, 0, WM_USER + 4},  // thread messages only
      {second.hwnd(), 0, 0, 0},
      {nullptr, 0, 0, WM_USER + 1},
      {nullptr, 0, 0, 0},
  };
  // The cases share one queue and each takes what it finds, so their order matters. The first
  // removes the second window's only message, which is why the same filter finds nothing in the
  // fourth. With 3 and 4 gone too, the fifth gets message 1, and the last finds the queue empty.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    const BOOL found = PeekMessage(&msg, c.hwnd, c.min, c.max, PM_REMOVE);
    EXPECT_EQ(found, c.expected != 0);
    if (found) {
      EXPECT_EQ(msg.message, c.expected);
    }
  }
  EXPECT_EQ(time.Now(), 5007u);
}

TEST(MessageQueue, QuitEndsGetMessageOnceThePostedMessagesAreTaken) {
  TestWindow window;
  PostMessage(window, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  // Posted after the quit yet taken before it: the quit waits until no posted message is left.
  PostMessage(window, WM_USER + 2, 0, 0);
  std::vector<UINT> taken;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) taken.push_back(msg.message);
  EXPECT_EQ(taken, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  // The quit was taken: the queue is empty again.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // An unknown window as filter is an error, not a quit.
  EXPECT_EQ(GetMessage(&msg, reinterpret_cast<HWND>(0x7FFFFFF0), 0, 0), -1);
}

TEST(MessageQueue, AHandlerThatPumpsDispatchesLaterPostsAndReturnsToItsCaller) {
  std::vector<std::string> log;
  TestWindow window([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER + 1) {
      log.push_back("begin 1");
      PostMessage(hwnd, WM_USER + 2, 0, 0);
      bool seen = false;
      MSG msg;
      // Message 3 was queued before 2, so this inner loop dispatches it first, which enters this
      // same handler again and logs "3". Testing seen first matters: once 2 is dispatched,
      // GetMessage is not called again, and the quit is left for the outer loop.
      while (!seen && GetMessage(&msg, nullptr, 0, 0)) {
        seen = msg.message == WM_USER + 2;
        DispatchMessage(&msg);
      }
      log.push_back("end 1");
      return 0;
    }
    if (message > WM_USER) {
      log.push_back(std::to_string(message - WM_USER));
      return 0;
    }
    return std::nullopt;
  });
  PostMessage(window, WM_USER + 1, 0, 0);
  PostMessage(window, WM_USER + 3, 0, 0);  // already waiting when the handler pumps
  PostQuitMessage(0);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "3", "2", "end 1"}));
}

TEST(MessageQueue, PostingFailsForUnknownTargetsAndAFullQueue) {
  // Leftover messages would count towards the limit and make the filling loop below fail early.
  DrainQueue();
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x7FFFFFF0), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);

  TestWindow window;
  // The index travels as wParam, so the 0 read back below shows that the oldest post comes out
  // first.
  for (std::size_t i = 0; i < winlayer::kMaxPostedMessages; ++i) ASSERT_TRUE(PostMessage(window, WM_USER, i, 0));
  EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_TRUE(PostMessage(window, WM_USER, 0, 0));  // room again
  DrainQueue();
}

bool forged_timer_called = false;
void ForgedTimerProc(HWND, UINT, UINT_PTR, DWORD) { forged_timer_called = true; }

TEST(MessageQueue, DispatchCallsOnlyTheProcedureOfARealTimer) {
  testing_kit::VirtualTime time;
  TestWindow window;
  // A WM_TIMER posted by anyone must not make DispatchMessage jump to lParam.
  PostMessage(window, WM_TIMER, 9, reinterpret_cast<LPARAM>(&ForgedTimerProc));
  testing_kit::PumpWaiting();
  EXPECT_FALSE(forged_timer_called);

  // Static, because a timer procedure is a plain function pointer and its lambda can capture
  // nothing; it is cleared in case the test runs more than once.
  static std::vector<std::pair<UINT_PTR, DWORD>> calls;
  calls.clear();
  const UINT_PTR id = SetTimer(nullptr, 0, 250, [](HWND hwnd, UINT message, UINT_PTR timer, DWORD tick) {
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    calls.emplace_back(timer, tick);
  });
  ASSERT_NE(id, 0u);
  testing_kit::PumpFor(600);
  // A period of 250 fits twice into 600 ms, at 250 and 500; the next tick would come at 750.
  EXPECT_EQ(calls, (std::vector<std::pair<UINT_PTR, DWORD>>{{id, 250}, {id, 500}}));
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST(MessageQueue, TranslateMessagePostsTheCharacterOfAKey) {
  TestWindow window;
  const struct {
    WPARAM key;
    bool shift;
    bool caps_lock;
    int character;  // -1: none
  } kCases[] = {
      {'A', false, false, 'a'},
      {'A', true, false, 'A'},
      {'A', false, true, 'A'},
      {'A', true, true, 'a'},  // Shift undoes Caps Lock
      {'7', false, false, '7'},
      {'7', true, false, -1},  // shifted digits depend on the keyboard layout
      {VK_OEM_PERIOD, false, false, '.'},
      {VK_DECIMAL, true, false, '.'},
      {VK_RETURN, false, false, '\r'},
      {VK_ESCAPE, false, false, 0x1B},
      {VK_NUMPAD0 + 3, false, false, '3'},
      {0x70, false, false, -1},  // F1 has no character
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    winlayer::SetKeyDown(VK_SHIFT, c.shift);
    // The low bit of GetKeyState is the toggle, which a press flips. The key is therefore pressed
    // and released only when the state left by the case before differs from the one wanted.
    if (((GetKeyState(VK_CAPITAL) & 1) != 0) != c.caps_lock) {
      winlayer::SetKeyDown(VK_CAPITAL, true);
      winlayer::SetKeyDown(VK_CAPITAL, false);
    }
    testing_kit::MessageRecorder recorder;
    MSG key{window, WM_KEYDOWN, c.key, 0x1C0001, 0, {0, 0}};
    // True for any key press here, even one without a character, such as 7 with Shift; the
    // recorder tells whether WM_CHAR was posted.
    EXPECT_TRUE(TranslateMessage(&key));
    std::vector<testing_kit::RecordedMessage> expected;
    if (c.character >= 0) expected.push_back(Posted(window, WM_CHAR, static_cast<WPARAM>(c.character), 0x1C0001));
    EXPECT_EQ(recorder.All(), expected);
    // Takes the posted WM_CHAR away before the next case.
    DrainQueue();
  }
  // Shift and Caps Lock outlast this test, so both are put back to off.
  winlayer::SetKeyDown(VK_SHIFT, false);
  if (GetKeyState(VK_CAPITAL) & 1) {
    winlayer::SetKeyDown(VK_CAPITAL, true);
    winlayer::SetKeyDown(VK_CAPITAL, false);
  }
  MSG other{window, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&other));
}

}  // namespace
