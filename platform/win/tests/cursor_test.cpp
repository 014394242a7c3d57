// Cursors: standard and registered shapes, the current cursor, and how the
// pointer's travel picks one (WM_SETCURSOR and DefWindowProc).
#include "platform/win/cursor.h"

#include <gtest/gtest.h>

#include "platform/win/input_router.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/test_window.h"

namespace {

using win_test::TestWindow;
using win_test::WindowOptions;

// Carries a number in the pointer itself, the Win32 convention for resource ids; the result must
// not be read as a string.
LPCSTR Number(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }

// All 16 pixels have one colour, so checking any of them identifies the picture. The third and
// fourth values differ, so a mix-up would show in hot_y.
winlayer::CursorPicture Square(std::uint32_t colour) {
  return winlayer::CursorPicture{4, 4, 1, 2, std::vector<std::uint32_t>(16, colour)};
}

TEST(Cursor, StandardAndRegisteredCursorsLoadByNumberOrName) {
  winlayer::RegisterCursor(nullptr, Number(12202), Square(0xFF00FF00));
  winlayer::RegisterCursor(nullptr, "ZCursor_Pan", Square(0xFFFF0000));
  const HCURSOR hover = LoadCursor(nullptr, Number(12202));
  ASSERT_NE(hover, nullptr);
  // A string of "#" and digits means the number, so it finds the cursor registered as 12202.
  EXPECT_EQ(LoadCursor(GetModuleHandle(nullptr), "#12202"), hover);  // the same module, the same handle
  EXPECT_EQ(winlayer::CursorResource(hover), 12202);
  const HCURSOR pan = LoadCursor(nullptr, "zcursor_PAN");
  ASSERT_NE(pan, nullptr);
  // A cursor registered by name has resource number 0, and its name is kept in upper case,
  // whatever case was used to register or load it.
  EXPECT_EQ(winlayer::CursorResource(pan), 0);
  EXPECT_EQ(winlayer::CursorResourceName(pan), "ZCURSOR_PAN");

  winlayer::CursorPicture picture;
  ASSERT_TRUE(winlayer::CursorPictureOf(pan, picture));
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.hot_y, 2);
  EXPECT_EQ(picture.pixels[5], 0xFFFF0000u);
  // A new picture under the same name reaches the handle loaded before.
  winlayer::RegisterCursor(nullptr, "ZCURSOR_PAN", Square(0xFF0000FF));
  ASSERT_TRUE(winlayer::CursorPictureOf(pan, picture));
  EXPECT_EQ(picture.pixels[5], 0xFF0000FFu);

  for (LPCSTR standard : {IDC_ARROW, IDC_WAIT, IDC_APPSTARTING, IDC_SIZEWE, IDC_HELP}) {
    const HCURSOR cursor = LoadCursor(nullptr, standard);
    EXPECT_EQ(winlayer::CursorResource(cursor), static_cast<int>(reinterpret_cast<std::uintptr_t>(standard)));
    // Standard cursors have a number but no picture of their own.
    EXPECT_FALSE(winlayer::CursorPictureOf(cursor, picture));
    EXPECT_TRUE(DestroyCursor(cursor));
  }
  SetLastError(0);
  EXPECT_EQ(LoadCursor(nullptr, Number(12299)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadCursor(nullptr, "NO_SUCH_CURSOR"), nullptr);
  EXPECT_EQ(LoadCursor(nullptr, nullptr), nullptr);
  EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x7FFFFFF})));
}

TEST(Cursor, SetCursorKeepsTheCurrentOneAndTellsTheListenerOfChanges) {
  int heard = 0;
  winlayer::SetCursorListener([&heard] { ++heard; });
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(arrow);
  // The count starts again here because SetCursor(arrow) is a change or not depending on the
  // cursor an earlier test left.
  heard = 0;
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  SetCursor(wait);  // no change, nothing to tell
  EXPECT_EQ(SetCursor(nullptr), wait);
  EXPECT_EQ(GetCursor(), nullptr);
  // The two changes are arrow to wait and wait to none; setting wait twice adds nothing.
  EXPECT_EQ(heard, 2);
  // The listener refers to the local counter, so it must be removed before the test returns.
  winlayer::SetCursorListener(nullptr);
}

// Passes everything to DefWindowProc, so the shapes seen in these tests are the default handling's
// choice.
LRESULT CrossProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A frame whose class has the cross, at (100, 50) with a sizing border; its
// client area starts at (104, 73). A child without a class cursor sits in it.
struct CursorScene {
  CursorScene() {
    // The static runs the registration once per process; a second scene would otherwise register a
    // class name that already exists.
    static const ATOM atom = [] {
      WNDCLASS window_class{};
      window_class.lpfnWndProc = &CrossProcedure;
      window_class.hCursor = LoadCursor(nullptr, IDC_CROSS);
      window_class.lpszClassName = "CursorTestFrame";
      return RegisterClass(&window_class);
    }();
    EXPECT_NE(atom, 0);
    frame = CreateWindowEx(0, "CursorTestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  }
  ~CursorScene() {
    // The child goes first, while its window still exists; destroying the frame would destroy the
    // child's window underneath its owner.
    child.reset();
    DestroyWindow(frame);
    testing_kit::PumpWaiting();
  }
  HWND frame = nullptr;
  std::unique_ptr<TestWindow> child;
};

int Shape() { return winlayer::CursorResource(GetCursor()); }

TEST(Cursor, ThePointerShowsTheClassCursorInsideAndSizingArrowsOnTheBorders) {
  CursorScene scene;
  winlayer::InputRouter router;
  struct Case {
    const char* where;
    POINT screen;
    LPCSTR shape;
  };
  // The frame covers x 100 to 399 and y 50 to 249, so (399, 249) is its last pixel, and the left
  // border takes x 100 to 103.
  const Case cases[] = {
      {"client area", {104 + 150, 73 + 80}, IDC_CROSS},
      {"left border", {101, 150}, IDC_SIZEWE},
      {"right border", {398, 150}, IDC_SIZEWE},
      {"bottom border", {250, 248}, IDC_SIZENS},
      {"bottom-right corner", {399, 249}, IDC_SIZENWSE},
      {"top-right corner", {399, 50}, IDC_SIZENESW},
      {"caption", {200, 60}, IDC_ARROW},
  };
  for (const Case& c : cases) {
    // Clears the shape, so that one left by the previous case cannot pass for this one.
    SetCursor(nullptr);
    router.MouseMove(scene.frame, c.screen);
    EXPECT_EQ(Shape(), static_cast<int>(reinterpret_cast<std::uintptr_t>(c.shape))) << c.where;
  }
  // With the mouse captured the window keeps the cursor it chose.
  SetCapture(scene.frame);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // The same point gave IDC_SIZEWE above, when the mouse was not captured.
  router.MouseMove(scene.frame, POINT{101, 150});
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
  ReleaseCapture();
}

TEST(Cursor, AChildWithoutAClassCursorLeavesItAndItsParentMayChooseFirst) {
  CursorScene scene;
  bool parent_chooses = false;
  HWND asked_for = nullptr;
  scene.child = std::make_unique<TestWindow>(
      [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The hand is set only when the child handles WM_MOUSEMOVE, which is why the checks below
        // look at the shape both before and after pumping.
        if (message == WM_MOUSEMOVE) SetCursor(LoadCursor(nullptr, IDC_HAND));  // a view's own shape
        return std::nullopt;
      },
      WindowOptions{WS_CHILD | WS_VISIBLE, 0, scene.frame, {20, 30, 120, 90}});
  // The frame's procedure is DefWindowProc: give it a say through a subclass.
  static bool* chooses = nullptr;
  // A lambda used as a window procedure cannot capture, so it reaches the test's locals through
  // static pointers.
  static HWND* asked = nullptr;
  chooses = &parent_chooses;
  asked = &asked_for;
  static WNDPROC before = nullptr;
  before = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      scene.frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // wParam names the window under the pointer, here the child. The child's default handling
        // asks its parent first, and TRUE ends the search for a cursor.
        if (m == WM_SETCURSOR && *chooses) {
          *asked = reinterpret_cast<HWND>(w);
          SetCursor(LoadCursor(nullptr, IDC_NO));
          return TRUE;
        }
        // While parent_chooses is false, WM_SETCURSOR also goes on to the frame's former
        // procedure.
        return CallWindowProc(before, h, m, w, l);
      })));
  winlayer::InputRouter router;
  // The child starts at (124, 103) on the screen, so (154, 123) lies inside it.
  const POINT in_child{104 + 50, 73 + 50};
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  router.MouseMove(scene.frame, in_child);
  EXPECT_EQ(Shape(), 32514) << "no class cursor: the cursor stays until the view sets its own";
  testing_kit::PumpWaiting();
  // Pumping has delivered the move, and the child has put up IDC_HAND.
  EXPECT_EQ(Shape(), 32649);

  parent_chooses = true;
  router.MouseMove(scene.frame, in_child);
  // Read before pumping, since the child would replace the parent's IDC_NO when it handles the
  // move.
  EXPECT_EQ(Shape(), 32648);
  EXPECT_EQ(asked_for, scene.child->hwnd());
  testing_kit::PumpWaiting();

  // A disabled window shows the arrow and hears nothing.
  parent_chooses = false;
  EnableWindow(scene.child->hwnd(), FALSE);
  router.MouseMove(scene.frame, in_child);
  testing_kit::PumpWaiting();
  // The arrow is still there after pumping; had the disabled child received the move, it would
  // have set the hand.
  EXPECT_EQ(Shape(), 32512);
}

}  // namespace
