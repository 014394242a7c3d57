// Input becomes the messages the system would make: targets, coordinates,
// hit codes, key flags, capture, double clicks, keys and focus.
#include "platform/win/input_router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"

namespace {

using testing_kit::MessageRecorder;
using testing_kit::Posted;
using testing_kit::PostsOf;
using testing_kit::RecordedMessage;
using win_test::TestWindow;
using win_test::WindowOptions;
using winlayer::InputRouter;
using winlayer::MouseButton;

LPARAM Point(LONG x, LONG y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

void DrainInput() { testing_kit::PumpWaiting(); }

// Inputs leave no key held for the next test.
class Input : public ::testing::Test {
 protected:
  ~Input() override {
    for (UINT key : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU}) {
      winlayer::SetKeyDown(key, false);
    }
    DrainInput();
  }
  InputRouter router;
};

// A frame at (100, 50): its client area starts at (104, 73) on the screen; a
// child at (20, 30) of it with a one-pixel border.
struct Scene {
  TestWindow frame{{}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {100, 50, 400, 250}}};
  TestWindow child{{}, WindowOptions{WS_CHILD | WS_VISIBLE | WS_BORDER, 0, frame, {20, 30, 120, 90}}};
};

TEST_F(Input, ThePointerGoesToTheDeepestWindowInClientOrNonClientForm) {
  Scene scene;
  DrainInput();
  MessageRecorder recorder;
  router.MouseMove(scene.frame, POINT{104 + 50, 73 + 45});    // inside the child's client area
  router.MouseMove(scene.frame, POINT{104 + 20, 73 + 45});    // on the child's border
  router.MouseMove(scene.frame, POINT{104 + 200, 73 + 100});  // the frame's client area
  router.MouseMove(scene.frame, POINT{200, 55});              // the caption
  EXPECT_EQ(PostsOf(recorder.All()), (std::vector<RecordedMessage>{
                                         Posted(scene.child, WM_MOUSEMOVE, 0, Point(50 - 21, 45 - 31)),
                                         Posted(scene.child, WM_NCMOUSEMOVE, HTBORDER, Point(124, 118)),
                                         Posted(scene.frame, WM_MOUSEMOVE, 0, Point(200, 100)),
                                         Posted(scene.frame, WM_NCMOUSEMOVE, HTCAPTION, Point(200, 55)),
                                     }));
  POINT pointer{};
  GetCursorPos(&pointer);
  EXPECT_EQ(pointer.x, 200);
  EXPECT_EQ(pointer.y, 55);
}

TEST_F(Input, ButtonsCarryTheKeyFlagsAndTheCaptureTakesEverything) {
  Scene scene;
  DrainInput();
  MessageRecorder recorder;
  const POINT in_frame{104 + 200, 73 + 100};
  winlayer::SetKeyDown(VK_SHIFT, true);
  router.MouseButtonEvent(scene.frame, in_frame, MouseButton::kLeft, true, 1);
  winlayer::SetKeyDown(VK_CONTROL, true);
  router.MouseButtonEvent(scene.frame, in_frame, MouseButton::kRight, true, 1);
  winlayer::SetKeyDown(VK_SHIFT, false);
  winlayer::SetKeyDown(VK_CONTROL, false);
  router.MouseButtonEvent(scene.frame, in_frame, MouseButton::kRight, false, 1);
  SetCapture(scene.child);
  router.MouseMove(scene.frame, POINT{50, 40});  // outside every window: still the capture's, in its coordinates
  router.MouseButtonEvent(scene.frame, POINT{50, 40}, MouseButton::kLeft, false, 1);
  ReleaseCapture();
  const LPARAM at = Point(200, 100);
  EXPECT_EQ(PostsOf(recorder.All()),
            (std::vector<RecordedMessage>{
                Posted(scene.frame, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at),
                Posted(scene.frame, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL, at),
                Posted(scene.frame, WM_RBUTTONUP, MK_LBUTTON, at),
                Posted(scene.child, WM_MOUSEMOVE, MK_LBUTTON, Point(50 - 125, 40 - 104)),
                Posted(scene.child, WM_LBUTTONUP, 0, Point(50 - 125, 40 - 104)),
            }));
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskAndAlwaysOnTheFrame) {
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = DefWindowProc;
    window_class.lpszClassName = "DoubleClickTestWindow";
    return RegisterClass(&window_class) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND wants = CreateWindow("DoubleClickTestWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 50, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
  Scene scene;
  DrainInput();
  MessageRecorder recorder;
  router.MouseButtonEvent(wants, POINT{600, 100}, MouseButton::kLeft, true, 2);
  router.MouseButtonEvent(scene.frame, POINT{304, 173}, MouseButton::kLeft, true, 2);
  router.MouseButtonEvent(scene.frame, POINT{200, 55}, MouseButton::kLeft, true, 2);
  router.MouseButtonEvent(wants, POINT{600, 100}, MouseButton::kLeft, true, 3);  // a third press is a press
  const LPARAM at = MAKELPARAM(100 - 4, 50 - 23);
  EXPECT_EQ(PostsOf(recorder.For(wants)),
            (std::vector<RecordedMessage>{Posted(wants, WM_LBUTTONDBLCLK, MK_LBUTTON, at),
                                          Posted(wants, WM_LBUTTONDOWN, MK_LBUTTON, at)}));
  EXPECT_EQ(PostsOf(recorder.For(scene.frame)),
            (std::vector<RecordedMessage>{Posted(scene.frame, WM_LBUTTONDOWN, MK_LBUTTON, Point(200, 100)),
                                          Posted(scene.frame, WM_NCLBUTTONDBLCLK, HTCAPTION, Point(200, 55))}));
  DestroyWindow(wants);
}

TEST_F(Input, TheWheelGoesToTheFocusWithNotchesOfOneHundredTwenty) {
  Scene scene;
  SetFocus(scene.child);
  DrainInput();
  MessageRecorder recorder;
  winlayer::SetKeyDown(VK_CONTROL, true);
  router.MouseWheel(scene.frame, POINT{304, 173}, -2);
  EXPECT_EQ(PostsOf(recorder.All()),
            (std::vector<RecordedMessage>{
                Posted(scene.child, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-240)), Point(304, 173))}));
  SetFocus(nullptr);
}

TEST_F(Input, KeysGoToTheFocusWithTheirFlagsAndAltMakesSystemKeys) {
  Scene scene;
  SetFocus(scene.child);
  DrainInput();
  MessageRecorder recorder;
  router.Key(scene.frame, 'F', true, false, 0x21);
  router.Key(scene.frame, 'F', true, true, 0x21);
  router.Key(scene.frame, 'F', false, false, 0x21);
  router.Key(scene.frame, VK_MENU, true, false, 0x38);
  router.Key(scene.frame, VK_F1, true, false, 0x3B);
  router.Key(scene.frame, VK_MENU, false, false, 0x38);
  // The device's state follows at once; the thread's when it takes the key.
  EXPECT_TRUE(GetAsyncKeyState(VK_F1) < 0);
  EXPECT_FALSE(GetKeyState(VK_F1) < 0);
  SetFocus(nullptr);  // without focus, keys go to the top-level window
  router.Key(scene.frame, VK_NUMPAD0 + 5, true, false, 0x4C);
  EXPECT_EQ(PostsOf(recorder.All()), (std::vector<RecordedMessage>{
                                         Posted(scene.child, WM_KEYDOWN, 'F', 0x00210001),
                                         Posted(scene.child, WM_KEYDOWN, 'F', 0x40210001),
                                         Posted(scene.child, WM_KEYUP, 'F', 0xC0210001),
                                         Posted(scene.child, WM_SYSKEYDOWN, VK_MENU, 0x20380001),
                                         Posted(scene.child, WM_SYSKEYDOWN, VK_F1, 0x203B0001),
                                         Posted(scene.child, WM_SYSKEYUP, VK_MENU, 0xC0380001),
                                         Posted(scene.frame, WM_KEYDOWN, VK_NUMPAD0 + 5, 0x004C0001),
                                     }));
  winlayer::SetKeyDown(VK_F1, false);
  winlayer::SetKeyDown(VK_NUMPAD0 + 5, false);
}

TEST_F(Input, DisabledWindowsTakeNoInputAndFocusFollowsTheDisplay) {
  Scene scene;
  EnableWindow(scene.frame, FALSE);
  DrainInput();
  MessageRecorder recorder;
  router.MouseButtonEvent(scene.frame, POINT{304, 173}, MouseButton::kLeft, true, 1);
  router.Key(scene.frame, 'D', true, false, 0x20);
  EXPECT_TRUE(PostsOf(recorder.All()).empty());
  EnableWindow(scene.frame, TRUE);
  router.FocusGained(scene.frame);
  EXPECT_EQ(GetFocus(), scene.frame.hwnd());
  SetFocus(scene.child);
  router.FocusGained(scene.frame);  // the focus already inside stays where it is
  EXPECT_EQ(GetFocus(), scene.child.hwnd());
  router.FocusLost(scene.frame);
  EXPECT_EQ(GetFocus(), nullptr);
}

// A modal dialog disables its owner: nothing of the owner's takes the
// pointer, the wheel, keys or text, though its child is enabled itself,
// whether the keys meet the owner or its tool tip; the owner never takes the
// focus, and keys met at the tool tip reach the dialog's focus window.
TEST_F(Input, ADisabledOwnerTakesNoInputAndTheModalDialogKeepsTheKeyboard) {
  Scene scene;
  TestWindow dialog{{}, WindowOptions{WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, scene.frame, {600, 50, 800, 200}}};
  TestWindow field{{}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, dialog, {10, 10, 110, 30}}};
  TestWindow tip{
      {}, WindowOptions{WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE | WS_EX_TOPMOST, scene.frame, {120, 200, 200, 220}}};
  EnableWindow(scene.frame, FALSE);
  const POINT in_child{104 + 50, 73 + 45};
  for (const HWND focus : {field.hwnd(), scene.child.hwnd()}) {
    SCOPED_TRACE(focus == field.hwnd() ? "the focus in the dialog" : "the focus left in the owner's child");
    SetFocus(focus);
    DrainInput();
    MessageRecorder recorder;
    router.MouseMove(scene.frame, in_child);
    router.MouseButtonEvent(scene.frame, in_child, MouseButton::kLeft, true, 1);
    router.MouseButtonEvent(scene.frame, in_child, MouseButton::kLeft, false, 1);
    router.MouseWheel(scene.frame, in_child, 1);
    router.Key(scene.frame, 'D', true, false, 0x20);
    router.Key(scene.frame, 'D', false, false, 0x20);
    router.Text(scene.frame, "d");
    router.FocusGained(scene.frame);
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_TRUE(PostsOf(recorder.For(scene.child)).empty());
    EXPECT_TRUE(PostsOf(recorder.For(scene.frame)).empty());
    // The pointer over the child shows the error cursor.
    const std::vector<RecordedMessage> child = recorder.For(scene.child);
    EXPECT_NE(std::find_if(child.begin(), child.end(),
                           [](const RecordedMessage& r) {
                             return r.message == WM_SETCURSOR && LOWORD(r.lParam) == static_cast<WORD>(HTERROR);
                           }),
              child.end());
  }
  // Keys and text met at the owner's tool tip reach the dialog's focus window.
  SetFocus(field);
  DrainInput();
  MessageRecorder recorder;
  router.Key(tip, VK_ESCAPE, true, false, 0x01);
  router.Text(tip, "x");
  EXPECT_EQ(PostsOf(recorder.All()), (std::vector<RecordedMessage>{Posted(field, WM_KEYDOWN, VK_ESCAPE, 0x00010001),
                                                                   Posted(field, WM_CHAR, 'x', 1)}));
  // Without a focus window they are the owner's, which takes none.
  SetFocus(nullptr);
  router.Key(tip, VK_ESCAPE, false, false, 0x01);
  EXPECT_EQ(PostsOf(recorder.All()).size(), 2u);
  winlayer::SetKeyDown(VK_ESCAPE, false);
  winlayer::SetKeyDown('D', false);
}

}  // namespace
