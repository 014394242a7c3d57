// Geometry, show state, enable state, focus and capture.
#include "platform/win/window_position.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_recorder.h"

namespace {

using testing_kit::MessageRecorder;
using testing_kit::RecordedMessage;
using testing_kit::Sent;
using win_test::TestWindow;
using win_test::WindowOptions;

// The expected sizes follow from a few widths: 4 per side for a sizing frame, 3 for a fixed or
// dialog frame, 1 for a plain border, 2 more for a client edge, 19 for a caption or a menu bar, 15
// for a tool window's caption and 16 for a scroll bar. The first row is 300 - 2*4 = 292 by 200 -
// 2*4 - 19 = 173.
TEST(WindowGeometry, TheClientAreaIsTheWindowLessTheFrameOfItsStyle) {
  TestWindow parent;
  const struct {
    DWORD style;
    DWORD ex_style;
    bool menu;
    LONG width;  // client of a 300 x 200 window
    LONG height;
  } kCases[] = {
      {WS_OVERLAPPEDWINDOW, 0, false, 292, 173},
      {WS_OVERLAPPEDWINDOW, 0, true, 292, 154},                  // menu bar
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, 294, 175},  // fixed frame
      {WS_POPUP | WS_BORDER, 0, false, 298, 198},
      {WS_POPUP, WS_EX_DLGMODALFRAME, false, 294, 194},
      {WS_CHILD, 0, false, 300, 200},
      {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, false, 294, 194},
      {WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, false, 284, 184},                   // scroll bars inside
      {WS_CHILD | WS_CAPTION | WS_THICKFRAME, WS_EX_TOOLWINDOW, true, 292, 177},  // a child has no menu bar
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.style << " " << c.ex_style << " " << c.menu);
    // The last option is a menu for a top-level window but the id of a child, so the 1 adds no bar
    // to the child row.
    TestWindow window({}, WindowOptions{c.style,
                                        c.ex_style,
                                        (c.style & WS_CHILD) ? parent.hwnd() : nullptr,
                                        {0, 0, 300, 200},
                                        "",
                                        c.menu ? reinterpret_cast<HMENU>(1) : nullptr});
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client, (RECT{0, 0, c.width, c.height}));
    // AdjustWindowRectEx takes no account of scroll bars, so that row would come out 16 short each
    // way.
    if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
      // AdjustWindowRectEx is the inverse.
      RECT grown = client;
      AdjustWindowRectEx(&grown, c.style, c.menu, c.ex_style);
      // Only the extents are compared, because the rectangle grows outwards from a client corner
      // at 0,0: the first row becomes -4,-23 to 296,177.
      EXPECT_EQ(grown.right - grown.left, 300);
      EXPECT_EQ(grown.bottom - grown.top, 200);
    }
  }
}

TEST(WindowGeometry, ClientToScreenWalksUpThroughTheParents) {
  TestWindow frame({}, WindowOptions{WS_OVERLAPPEDWINDOW, 0, nullptr, {100, 50, 500, 450}});
  TestWindow child({}, WindowOptions{WS_CHILD | WS_BORDER, 0, frame, {10, 20, 110, 120}});
  TestWindow inner({}, WindowOptions{WS_CHILD, 0, child, {5, 5, 25, 25}});
  POINT point{0, 0};
  ASSERT_TRUE(ClientToScreen(inner, &point));
  // 100 + 4 (frame) + 10 + 1 (border) + 5, and 50 + 4 + 19 (caption) + 20 + 1 + 5.
  EXPECT_EQ(point.x, 120);
  EXPECT_EQ(point.y, 99);
  // The child's client origin is at 115,94 on the screen, so the point 120,99 lies 5,5 inside it.
  ASSERT_TRUE(ScreenToClient(child, &point));
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, 5);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(child, &rect));
  // The window rectangle includes the border, so it starts one pixel before the client area: 114 =
  // 100 + 4 + 10 and 93 = 50 + 4 + 19 + 20.
  EXPECT_EQ(rect, (RECT{114, 93, 214, 193}));
  ASSERT_TRUE(GetWindowRect(frame, &rect));
  EXPECT_EQ(rect, (RECT{100, 50, 500, 450}));
}

// The rows build on each other: each move starts from where the row before left the window, so the
// fourth, which repeats the third, must send nothing. The child has no frame, so the client
// position and size in the messages equal the arguments of MoveWindow.
TEST(WindowGeometry, MovingSendsMoveAndSizeForWhatChanged) {
  TestWindow parent;
  TestWindow window({}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, parent, {0, 0, 100, 50}});
  const HWND h = window;
  const struct {
    int x, y, width, height;
    std::vector<RecordedMessage> expected;
  } kCases[] = {
      {10, 20, 100, 50, {Sent(h, WM_MOVE, 0, MAKELPARAM(10, 20))}},
      {10, 20, 60, 40, {Sent(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(60, 40))}},
      {0, 5, 70, 40, {Sent(h, WM_MOVE, 0, MAKELPARAM(0, 5)), Sent(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(70, 40))}},
      {0, 5, 70, 40, {}},
      {-3, 0, 70, 40, {Sent(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-3), 0))}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    MessageRecorder recorder;
    EXPECT_TRUE(MoveWindow(window, c.x, c.y, c.width, c.height, TRUE));
    EXPECT_EQ(recorder.For(h), c.expected);
  }
  // As a WORD, -3 is 0xFFFD; GET_X_LPARAM must extend the sign, or the position would read as
  // 65533.
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(static_cast<WORD>(-3), 0)), -3);
}

TEST(WindowState, MinimiseMaximiseAndRestoreAChild) {
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE, 0, nullptr, {0, 0, 400, 300}});
  TestWindow child({}, WindowOptions{WS_CHILD | WS_OVERLAPPEDWINDOW, 0, frame, {20, 30, 220, 180}});
  const HWND h = child;
  // The child is 200 x 150, less 4 per side and a caption of 19: 192 x 123.
  const LPARAM restored = MAKELPARAM(192, 123);
  const struct {
    int command;
    BOOL was_visible;
    bool iconic;
    bool zoomed;
    std::vector<UINT> messages;
    WPARAM size_type;
    LPARAM size;
  } kCases[] = {
      {SW_SHOWMAXIMIZED, FALSE, false, true, {WM_SHOWWINDOW, WM_MOVE, WM_SIZE}, SIZE_MAXIMIZED, MAKELPARAM(400, 300)},
      {SW_MINIMIZE, TRUE, true, false, {WM_MOVE, WM_SIZE}, SIZE_MINIMIZED, 0},
      {SW_RESTORE, TRUE, false, true, {WM_MOVE, WM_SIZE}, SIZE_MAXIMIZED, MAKELPARAM(400, 300)},  // back to
                                                                                                  // maximised
      {SW_RESTORE, TRUE, false, false, {WM_MOVE, WM_SIZE}, SIZE_RESTORED, restored},
      {SW_SHOWNORMAL, TRUE, false, false, {}, 0, 0},
      {SW_HIDE, TRUE, false, false, {WM_SHOWWINDOW}, 0, 0},
      {SW_HIDE, FALSE, false, false, {}, 0, 0},
  };
  // The order of the rows matters, since each command acts on the state left by the one before.
  // The first SW_RESTORE leads from minimised back to maximised, and only the second reaches the
  // normal size.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    MessageRecorder recorder;
    // ShowWindow returns whether the window was visible before the call, not whether the call
    // succeeded.
    EXPECT_EQ(ShowWindow(child, c.command), c.was_visible);
    EXPECT_EQ(IsIconic(child), c.iconic);
    EXPECT_EQ(IsZoomed(child), c.zoomed);
    EXPECT_EQ(recorder.NumbersFor(h), c.messages);
    const std::vector<RecordedMessage> all = recorder.For(h);
    // Rows that expect no WM_SIZE leave size_type and size at 0, and those are not compared.
    if (!all.empty() && all.back().message == WM_SIZE) {
      EXPECT_EQ(all.back(), Sent(h, WM_SIZE, c.size_type, c.size));
    }
  }
  RECT rect{};
  GetWindowRect(child, &rect);
  EXPECT_EQ(rect, (RECT{20, 30, 220, 180}));
  EXPECT_FALSE(IsWindowVisible(child));
  ShowWindow(child, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  ShowWindow(frame, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child));  // a hidden parent hides its children
}

TEST(WindowState, DisablingTakesTheFocusAndCaptureChangesAreAnnounced) {
  TestWindow frame;
  TestWindow first({}, WindowOptions{WS_CHILD, 0, frame});
  TestWindow second({}, WindowOptions{WS_CHILD, 0, frame});
  // Clears the focus before the recorder exists, so the first SetFocus finds no earlier holder and
  // the log starts empty.
  SetFocus(nullptr);
  MessageRecorder recorder;
  EXPECT_EQ(SetFocus(first), nullptr);
  EXPECT_EQ(SetFocus(second), first.hwnd());
  EXPECT_EQ(GetFocus(), second.hwnd());
  // The focus is in a child of the frame, not in the frame itself; disabling the frame must still
  // take it away, which gives the WM_KILLFOCUS with no successor.
  EXPECT_FALSE(EnableWindow(frame, FALSE));  // was enabled
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(frame));
  EXPECT_TRUE(EnableWindow(frame, FALSE));  // already disabled: no message
  // Enabling the frame again does not bring the focus back: no further WM_SETFOCUS is in the list
  // below.
  EXPECT_TRUE(EnableWindow(frame, TRUE));
  EXPECT_EQ(SetCapture(first), nullptr);
  EXPECT_EQ(SetCapture(second), first.hwnd());
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  const auto w = [](HWND h) { return reinterpret_cast<WPARAM>(h); };
  const auto l = [](HWND h) { return reinterpret_cast<LPARAM>(h); };
  // All windows share one list, so the order between them is checked too: the old holder hears of
  // a change of focus before the new one. Focus messages name the other window in wParam,
  // WM_CAPTURECHANGED names it in lParam, and 0 stands for none.
  EXPECT_EQ(recorder.All(), (std::vector<RecordedMessage>{
                                Sent(first, WM_SETFOCUS, 0),
                                Sent(first, WM_KILLFOCUS, w(second)),
                                Sent(second, WM_SETFOCUS, w(first)),
                                Sent(second, WM_KILLFOCUS, 0),
                                Sent(frame, WM_ENABLE, FALSE),
                                Sent(frame, WM_ENABLE, TRUE),
                                Sent(first, WM_CAPTURECHANGED, 0, l(second)),
                                Sent(second, WM_CAPTURECHANGED, 0, 0),
                            }));
}

}  // namespace
