// Non-client layout, hit testing and the system commands of DefWindowProc.
#include "platform/win/nonclient.h"

#include <gtest/gtest.h>

#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace {

using win_test::TestWindow;
using win_test::WindowOptions;

// Packs x into the low word and y into the high word. The casts keep the low 16 bits, so a
// negative coordinate survives as its two's complement form: -5 becomes 0xFFFB.
LPARAM ScreenPoint(LONG x, LONG y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The parts follow from the window's edges. With a 300 x 200 window, the frame leaves 4 to 296
// across; the caption runs from 4 to 4 + 19 = 23; the scroll bars take 16 off the right and
// bottom, so the client area ends at 296 - 16 = 280 and 196 - 16 = 180.
TEST(NonClient, TheLayoutFollowsTheFrameMetrics) {
  // 4 px sizing frame, 19 px caption, 16 px scroll bars.
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, nullptr, {0, 0, 300, 200}});
  winlayer::NonClientLayout layout;
  ASSERT_TRUE(winlayer::LayOutNonClient(window, layout));
  EXPECT_EQ(layout.window, (RECT{0, 0, 300, 200}));
  EXPECT_EQ(layout.border, 4);
  EXPECT_EQ(layout.caption, (RECT{4, 4, 296, 23}));
  EXPECT_EQ(layout.client, (RECT{4, 23, 280, 180}));
  EXPECT_EQ(layout.vertical_scroll, (RECT{280, 23, 296, 180}));
  EXPECT_EQ(layout.horizontal_scroll, (RECT{4, 180, 280, 196}));
  EXPECT_EQ(layout.size_box, (RECT{280, 180, 296, 196}));
  // The box is 15 px square and sits 2 px inside the caption: 296 - 2 = 294 on the right and 4 + 2
  // = 6 at the top.
  EXPECT_EQ(layout.close_box, (RECT{279, 6, 294, 21}));
  EXPECT_EQ(layout.maximize_box.right, layout.close_box.left - 2);
  EXPECT_EQ(layout.minimize_box.right, layout.maximize_box.left);
  EXPECT_EQ(layout.system_menu, (RECT{6, 6, 21, 21}));
  // The layout is in window coordinates but GetClientRect starts at 0, 0, so only the sizes can be
  // compared: 276 by 157 here.
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, layout.client.right - layout.client.left);
  EXPECT_EQ(client.bottom, layout.client.bottom - layout.client.top);

  // A dialog frame without boxes, a tool window with only the close box, a
  // bordered pop-up without caption.
  TestWindow dialog({}, WindowOptions{WS_POPUP | WS_CAPTION, 0, nullptr, {0, 0, 100, 80}});
  ASSERT_TRUE(winlayer::LayOutNonClient(dialog, layout));
  EXPECT_EQ(layout.border, 3);
  // A part the style does not call for is reported as an empty rectangle, not left with the value
  // of the previous layout.
  EXPECT_EQ(layout.close_box, RECT{});
  TestWindow tool({}, WindowOptions{WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, nullptr, {0, 0, 100, 80}});
  ASSERT_TRUE(winlayer::LayOutNonClient(tool, layout));
  EXPECT_EQ(layout.caption.bottom - layout.caption.top, 15);
  EXPECT_EQ(layout.system_menu, RECT{});
  EXPECT_EQ(layout.minimize_box, RECT{});
  EXPECT_NE(layout.close_box, RECT{});
  TestWindow popup({}, WindowOptions{WS_POPUP | WS_BORDER, 0, nullptr, {0, 0, 100, 80}});
  ASSERT_TRUE(winlayer::LayOutNonClient(popup, layout));
  EXPECT_EQ(layout.caption, RECT{});
  EXPECT_EQ(layout.client, (RECT{1, 1, 99, 79}));
}

// The window is placed away from the origin so that a mix-up of screen and window coordinates
// shows. The point 286, 13 is sent as 386, 63 and lies in the close box. The right edge is
// exclusive: x = 298 is still frame, x = 300 is outside.
TEST(NonClient, HitTestingNamesEachPart) {
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, nullptr, {100, 50, 400, 250}});
  const struct {
    LONG x, y;  // window coordinates
    LRESULT hit;
  } kCases[] = {
      {150, 100, HTCLIENT},      {150, 10, HTCAPTION},   {286, 13, HTCLOSE},    {265, 13, HTMAXBUTTON},
      {250, 13, HTMINBUTTON},    {10, 10, HTSYSMENU},    {288, 100, HTVSCROLL}, {1, 100, HTLEFT},
      {298, 100, HTRIGHT},       {150, 1, HTTOP},        {150, 198, HTBOTTOM},  {1, 1, HTTOPLEFT},
      {10, 2, HTTOPLEFT},  // along the top edge, within a corner's reach
      {298, 198, HTBOTTOMRIGHT}, {1, 198, HTBOTTOMLEFT}, {298, 2, HTTOPRIGHT},  {300, 100, HTNOWHERE},  // just outside
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, ScreenPoint(100 + c.x, 50 + c.y)), c.hit);
  }
  // A fixed frame is a border, not a sizing edge; a maximised window cannot be sized.
  TestWindow dialog({}, WindowOptions{WS_POPUP | WS_CAPTION, 0, nullptr, {0, 0, 100, 80}});
  // The point is on the 3 px frame at the left, where a sizing window would answer HTLEFT.
  EXPECT_EQ(SendMessage(dialog, WM_NCHITTEST, 0, ScreenPoint(1, 40)), HTBORDER);
}

// The press starts a loop that runs inside SendMessage until the button comes up. The release
// therefore has to be posted before the press is sent, with the cursor already set to where it
// should happen.
TEST(NonClient, TheCloseBoxClosesWhenReleasedOverIt) {
  bool closed = false;
  TestWindow window(
      [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CLOSE) closed = true;
        // Answering WM_CLOSE here keeps the window alive for the second press; other messages go
        // on to the default handling.
        return message == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt;
      },
      WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {0, 0, 300, 200}});
  testing_kit::PumpWaiting();
  // Released elsewhere: nothing.
  SetCursorPos(150, 100);
  PostMessage(window, WM_LBUTTONUP, 0, 0);
  SendMessage(window, WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(286, 13));
  EXPECT_FALSE(closed);
  // The loop must give up the mouse even when the release lands elsewhere and nothing is closed.
  EXPECT_EQ(GetCapture(), nullptr);
  SetCursorPos(286, 13);
  PostMessage(window, WM_LBUTTONUP, 0, 0);
  SendMessage(window, WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(286, 13));
  EXPECT_TRUE(closed);
}

// A class without a close command keeps its window: neither its close box
// nor a double click on the system menu box closes, maximises or sizes it.
TEST(NonClient, AClassWithoutCloseIgnoresItsCloseBox) {
  // Static because a window procedure is a plain function pointer, so the lambda cannot capture a
  // local counter.
  static int closes = 0;
  // The class is registered once per process. A repeated run of the test in the same process would
  // otherwise register the name twice and fail.
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.style = CS_NOCLOSE;
    window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == WM_CLOSE) ++closes;
      return DefWindowProc(hwnd, message, wParam, lParam);
    };
    window_class.lpszClassName = "NoCloseTestWindow";
    return RegisterClass(&window_class) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND window = CreateWindow("NoCloseTestWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  testing_kit::PumpWaiting();
  RECT before{};
  GetWindowRect(window, &before);
  SetCursorPos(286, 13);
  PostMessage(window, WM_LBUTTONUP, 0, 0);
  SendMessage(window, WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(286, 13));
  // The point 12, 13 lies in the system menu box, which spans 6 to 21 both ways; on a class with a
  // close command a double click there closes the window.
  SendMessage(window, WM_NCLBUTTONDBLCLK, HTSYSMENU, ScreenPoint(12, 13));
  testing_kit::PumpWaiting();
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsZoomed(window));
  RECT after{};
  GetWindowRect(window, &after);
  // Comparing the whole rectangle also catches a move or a resize that leaves the window neither
  // closed nor maximised.
  EXPECT_EQ(after, before);
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(window);
}

// The maximise box of a window without WS_MAXIMIZEBOX (drawn beside its
// minimise box) does nothing; nor does the minimise box of one without
// WS_MINIMIZEBOX.
TEST(NonClient, ABoxTheStyleLacksDoesNothing) {
  // Each pass gives the window one of the two boxes and clicks both, so one click must work and
  // the other must do nothing.
  for (const DWORD boxes : {DWORD{WS_MINIMIZEBOX}, DWORD{WS_MAXIMIZEBOX}}) {
    SCOPED_TRACE(boxes);
    TestWindow window(
        {}, WindowOptions{WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | boxes | WS_VISIBLE, 0, nullptr, {0, 0, 300, 200}});
    testing_kit::PumpWaiting();
    winlayer::NonClientLayout layout;
    ASSERT_TRUE(winlayer::LayOutNonClient(window, layout));
    // The maximise box is clicked first. In the first pass its click is the one without effect, so
    // it meets a normal window and not one already minimised.
    for (const RECT& box : {layout.maximize_box, layout.minimize_box}) {
      const POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
      // The hit code comes from the window itself, so the press carries whatever it reports for a
      // box its style lacks.
      const LRESULT hit = SendMessage(window, WM_NCHITTEST, 0, ScreenPoint(centre.x, centre.y));
      SetCursorPos(centre.x, centre.y);
      PostMessage(window, WM_LBUTTONUP, 0, 0);
      SendMessage(window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), ScreenPoint(centre.x, centre.y));
      testing_kit::PumpWaiting();
    }
    EXPECT_EQ(IsZoomed(window) != FALSE, (boxes & WS_MAXIMIZEBOX) != 0);
    EXPECT_EQ(IsIconic(window) != FALSE, (boxes & WS_MINIMIZEBOX) != 0);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// Each drag is queued first and then started by the press, because SendMessage returns only when
// the drag is over. The window moves by the cursor's way from the press point: from 150, 110 to
// 170, 130 is 20 by 20, so 100, 100 becomes 120, 120.
TEST(NonClient, DraggingTheCaptionMovesTheWindowAndEscPutsItBack) {
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {100, 100, 400, 300}});
  testing_kit::PumpWaiting();
  // The loop reads each message's pointer position, so the posts carry it.
  SetCursorPos(160, 110);
  PostMessage(window, WM_MOUSEMOVE, MK_LBUTTON, 0);
  SetCursorPos(170, 130);
  PostMessage(window, WM_LBUTTONUP, 0, 0);
  SendMessage(window, WM_NCLBUTTONDOWN, HTCAPTION, ScreenPoint(150, 110));
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect, (RECT{120, 120, 420, 320}));
  EXPECT_EQ(GetCapture(), nullptr);

  // The move alone would shift the window by 50 and 70, but Escape ends the drag and restores the
  // rectangle it had at the press.
  SetCursorPos(200, 200);
  PostMessage(window, WM_MOUSEMOVE, MK_LBUTTON, 0);
  PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessage(window, WM_NCLBUTTONDOWN, HTCAPTION, ScreenPoint(150, 130));
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect, (RECT{120, 120, 420, 320}));

  // Messages queued before the loop took the mouse come in non-client form.
  SetCursorPos(180, 140);
  PostMessage(window, WM_NCMOUSEMOVE, HTCAPTION, 0);
  PostMessage(window, WM_NCLBUTTONUP, HTCAPTION, 0);
  SendMessage(window, WM_NCLBUTTONDOWN, HTCAPTION, ScreenPoint(170, 130));
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect, (RECT{130, 130, 430, 330}));
  // A press whose button is already up, with nothing queued, moves nothing.
  SendMessage(window, WM_NCLBUTTONDOWN, HTCAPTION, ScreenPoint(170, 130));
  EXPECT_EQ(GetCapture(), nullptr);
  // Puts the window back at 120, 120 with its 300 x 200 size, so the corner at 420, 320 is known
  // for the sizing below.
  SetWindowPos(window, nullptr, 120, 120, 300, 200, SWP_NOZORDER);

  // The bottom-right corner sizes.
  SetCursorPos(430, 340);
  PostMessage(window, WM_LBUTTONUP, 0, 0);
  // The press is one pixel inside the corner. The release at 430, 340 is 11 and 21 further on, and
  // only the right and bottom edges follow: 420 + 11 = 431 and 320 + 21 = 341.
  SendMessage(window, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, ScreenPoint(419, 319));
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect, (RECT{120, 120, 431, 341}));  // dragged 11 by 21
}

// The commands build on each other's state: each one starts from what the step before left, and
// WM_CLOSE is answered by the test so that the window outlives the last one.
TEST(NonClient, SystemCommandsMinimiseMaximiseRestoreAndClose) {
  bool closed = false;
  TestWindow window(
      [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CLOSE) closed = true;
        return message == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt;
      },
      WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {0, 0, 300, 200}});
  SendMessage(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(window));
  SendMessage(window, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);  // a double click on the caption restores
  EXPECT_FALSE(IsZoomed(window));
  SendMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(window));
  SendMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(window));
  SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(closed);
}

// The position is negative on purpose, to show that the sign is kept both in the message and in
// GetCursorPos.
TEST(NonClient, PostedMessagesCarryThePointerPosition) {
  TestWindow window({}, WindowOptions{WS_POPUP});
  SetCursorPos(-5, 77);
  PostMessage(window, WM_USER, 0, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, window, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.pt.x, -5);
  EXPECT_EQ(msg.pt.y, 77);
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, -5);
}

}  // namespace
