// Synthetic input and activation: SendInput reaches windows as the user's
// input would, keys keep their modifiers as they were, a key's character
// comes next, and activating a window moves the focus.
#include "platform/win/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/test_window.h"

namespace {

using testing_kit::MessageRecorder;
using testing_kit::RecordedMessage;
using testing_kit::Sent;
using win_test::TestWindow;
using win_test::WindowOptions;

LPARAM InputPoint(LONG x, LONG y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A frame at (100, 50) whose client area starts at (104, 73) on the screen,
// with a child under a transparent child (as a radio button under its group
// box).
struct InputScene {
  TestWindow frame{{}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {100, 50, 400, 250}}};
  TestWindow cover{[](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                     if (message == WM_NCHITTEST) return HTTRANSPARENT;
                     return std::nullopt;
                   },
                   WindowOptions{WS_CHILD | WS_VISIBLE, 0, frame, {10, 10, 200, 100}}};
  TestWindow under{{}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, frame, {20, 20, 80, 60}}};
};

std::vector<RecordedMessage> Posts(const MessageRecorder& recorder, UINT first, UINT last) {
  std::vector<RecordedMessage> posts;
  for (const RecordedMessage& r : recorder.All()) {
    if (r.delivery == testing_kit::Delivery::kPosted && r.message >= first && r.message <= last) posts.push_back(r);
  }
  return posts;
}

TEST(SendInput, ClicksGoToTheWindowUnderThePointerPastTransparentOnes) {
  testing_kit::VirtualTime time;
  InputScene scene;
  testing_kit::PumpWaiting();
  EXPECT_EQ(WindowFromPoint(POINT{104 + 30, 73 + 30}), scene.cover.hwnd());  // the deepest, top-most window
  MessageRecorder recorder;
  SetCursorPos(104 + 30, 73 + 30);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);  // at once again: a double click (if the class wants one)
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  time.Advance(GetDoubleClickTime() + 1);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);  // later: a click again
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  move.mi.dx = 200;  // relative: into the frame's own client area
  EXPECT_EQ(SendInput(1, &move, sizeof move), 1u);
  EXPECT_EQ(SendInput(1, &move, sizeof move - 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  const HWND under = scene.under;
  EXPECT_EQ(Posts(recorder, WM_MOUSEMOVE, WM_MBUTTONDBLCLK),
            (std::vector<RecordedMessage>{
                testing_kit::Posted(under, WM_LBUTTONDOWN, MK_LBUTTON, InputPoint(10, 10)),
                testing_kit::Posted(under, WM_LBUTTONUP, 0, InputPoint(10, 10)),
                testing_kit::Posted(under, WM_LBUTTONDOWN, MK_LBUTTON,
                                    InputPoint(10, 10)),  // the test class has no CS_DBLCLKS
                testing_kit::Posted(under, WM_LBUTTONUP, 0, InputPoint(10, 10)),
                testing_kit::Posted(under, WM_LBUTTONDOWN, MK_LBUTTON, InputPoint(10, 10)),
                testing_kit::Posted(under, WM_LBUTTONUP, 0, InputPoint(10, 10)),
                testing_kit::Posted(scene.frame, WM_MOUSEMOVE, 0, InputPoint(230, 30)),
            }));
  testing_kit::PumpWaiting();
}

TEST(SendInput, KeysKeepTheModifiersTheyHadWhenTheyWereTaken) {
  std::vector<std::pair<WPARAM, bool>> seen;  // character, Shift as the thread saw it
  TestWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CHAR) seen.emplace_back(wParam, GetKeyState(VK_SHIFT) < 0);
    return std::nullopt;
  });
  SetFocus(window);
  // Shift+A, then b: all queued before the thread looks.
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  keybd_event('B', 0, 0, 0);
  keybd_event('B', 0, KEYEVENTF_KEYUP, 0);
  EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) < 0);  // the device has moved on
  testing_kit::PumpWaiting();
  EXPECT_EQ(seen, (std::vector<std::pair<WPARAM, bool>>{{'A', true}, {'b', false}}));
  SetFocus(nullptr);
}

TEST(Activation, TheOldAndTheNewWindowAreToldAndTheNewTakesTheFocus) {
  TestWindow first({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE});
  TestWindow second({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE});
  EXPECT_EQ(SetActiveWindow(first), nullptr);
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  EXPECT_EQ(SetActiveWindow(second), first.hwnd());
  EXPECT_EQ(GetActiveWindow(), second.hwnd());
  EXPECT_EQ(GetFocus(), second.hwnd());
  std::vector<UINT> order;
  for (const RecordedMessage& r : recorder.All()) {
    if (r.message == WM_NCACTIVATE || r.message == WM_ACTIVATE) order.push_back(r.message);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATE}));
  EXPECT_EQ(recorder.For(first)[1], Sent(first, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(second.hwnd())));
  // A child activates its top-level window; a destroyed one is no longer active.
  TestWindow child({}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, first, {0, 0, 10, 10}});
  SetActiveWindow(child);
  EXPECT_EQ(GetActiveWindow(), first.hwnd());
  DestroyWindow(first);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_TRUE(SetForegroundWindow(second));
  EXPECT_EQ(GetForegroundWindow(), second.hwnd());
}

TEST(WindowMenu, SetMenuLaysTheFrameOutAgain) {
  TestWindow frame({}, WindowOptions{WS_OVERLAPPEDWINDOW, 0, nullptr, {0, 0, 300, 200}});
  RECT before{}, after{};
  GetClientRect(frame, &before);
  const auto menu = reinterpret_cast<HMENU>(0x4321);  // any handle: the frame only makes room for it
  EXPECT_TRUE(SetMenu(frame, menu));
  EXPECT_EQ(GetMenu(frame), menu);
  GetClientRect(frame, &after);
  EXPECT_EQ(after.bottom, before.bottom - 19);
  EXPECT_TRUE(SetMenu(frame, nullptr));
  GetClientRect(frame, &after);
  EXPECT_EQ(after.bottom, before.bottom);
  TestWindow child({}, WindowOptions{WS_CHILD, 0, frame, {0, 0, 10, 10}});
  EXPECT_FALSE(SetMenu(child, menu));
  EXPECT_EQ(GetLastError(), ERROR_CHILD_WINDOW_MENU);
}

TEST(Rectangles, ArithmeticAndMulDiv) {
  RECT r{};
  SetRect(&r, 10, 20, 30, 40);
  EXPECT_TRUE(PtInRect(&r, POINT{10, 20}));
  EXPECT_FALSE(PtInRect(&r, POINT{30, 20}));  // the right edge is outside
  InflateRect(&r, 2, 3);
  EXPECT_EQ(r, (RECT{8, 17, 32, 43}));
  OffsetRect(&r, -8, -17);
  EXPECT_EQ(r, (RECT{0, 0, 24, 26}));
  RECT overlap{}, both{};
  const RECT other{20, 20, 50, 50};
  EXPECT_TRUE(IntersectRect(&overlap, &r, &other));
  EXPECT_EQ(overlap, (RECT{20, 20, 24, 26}));
  const RECT apart{100, 100, 110, 110};
  EXPECT_FALSE(IntersectRect(&overlap, &r, &apart));
  EXPECT_TRUE(IsRectEmpty(&overlap));
  UnionRect(&both, &r, &apart);
  EXPECT_EQ(both, (RECT{0, 0, 110, 110}));
  const struct {
    int number, numerator, denominator, result;
  } kCases[] = {
      {10, 3, 4, 8},                            // 7.5 rounds away from zero
      {-10, 3, 4, -8},     {100, 96, 72, 133},  // points to pixels
      {1 << 30, 4, 2, -1},                      // too large for 32 bits
      {5, 1, 0, -1},                            // no denominator
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result);
  }
  EXPECT_EQ(lstrcmpi("Zentra-10", "ZENTRA-10"), 0);
  EXPECT_LT(lstrcmpi("apple", "Banana"), 0);
  EXPECT_LT(lstrcmpi("M\xB2", "m\xB3"), 0);
  EXPECT_EQ(lstrcmpi("\xC9t\xE9", "\xE9T\xC9"), 0);  // accented letters fold too
  EXPECT_TRUE(winlayer::EqualsIgnoreCase("\xC9t\xE9", "\xE9T\xC9"));
  EXPECT_FALSE(winlayer::EqualsIgnoreCase("M\xB2", "m\xB3"));
  EXPECT_FALSE(winlayer::EqualsIgnoreCase("Beam", "Beams"));
  char text[] = "m\xE9tre";
  CharUpperBuff(text, 5);
  EXPECT_STREQ(text, "M\xC9TRE");
}

}  // namespace
