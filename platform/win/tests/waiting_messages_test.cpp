/*
 * Posts messages to a test window on the current thread, pumps them, and checks what the window's
 * handler saw, what the pump returned and what is still queued. The handlers run inside the pump
 * on this same thread, so plain locals are enough to record them. Both tests then read the queue
 * directly to see what the pump left there.
 */
#include "platform/win/waiting_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/test_window.h"

namespace {

using win_test::TestWindow;

TEST(PumpWaitingMessages, HandlesWhatWaitsAndLeavesAQuitForTheLoopOutside) {
  std::vector<UINT> handled;
  TestWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Only WM_CHAR and numbers above WM_USER are noted, so WM_KEYDOWN and the window's creation
    // messages stay out of the list.
    if (message == WM_CHAR || message > WM_USER) handled.push_back(message);
    return std::nullopt;
  });
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_TRUE(winlayer::PumpWaitingMessages()) << "nothing waiting";

  PostMessage(window, WM_USER + 1, 0, 0);
  PostMessage(window, WM_KEYDOWN, 'A', 0);  // translated: its character comes next
  PostMessage(window, WM_USER + 2, 0, 0);
  EXPECT_TRUE(winlayer::PumpWaitingMessages());
  EXPECT_EQ(handled, (std::vector<UINT>{WM_USER + 1, WM_CHAR, WM_USER + 2}));

  handled.clear();
  PostMessage(window, WM_USER + 3, 0, 0);
  PostQuitMessage(9);
  EXPECT_FALSE(winlayer::PumpWaitingMessages()) << "the quit ends the pumping";
  EXPECT_EQ(handled, (std::vector<UINT>{WM_USER + 3}));
  // The quit is there again for the loop further out, once.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(PumpWaitingMessages, LeavesWhatIsPostedMeanwhileForTheNextPump) {
  int handled = 0;
  TestWindow window([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER + 1) return std::nullopt;
    // Each one posts the next, as frames that come as fast as they are handled.
    if (++handled < 1000) PostMessage(hwnd, WM_USER + 1, 0, 0);
    return 0;
  });
  PostMessage(window, WM_USER + 1, 0, 0);
  PostMessage(window, WM_USER + 2, 0, 0);
  EXPECT_TRUE(winlayer::PumpWaitingMessages());
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(winlayer::PumpWaitingMessages());
  EXPECT_EQ(handled, 2);
  MSG msg;
  // This is the third WM_USER + 1, posted by the second handling. WM_USER + 2 is gone, so the
  // reposted messages did not hold it back.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
