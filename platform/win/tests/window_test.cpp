// Window classes, creation and destruction, text, longs, relations, FindWindow.
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_recorder.h"

namespace {

using testing_kit::MessageRecorder;
using testing_kit::Sent;
using win_test::Handler;
using win_test::TestWindow;
using win_test::WindowOptions;

// Leaves every message to the default handling. The tests register their own classes with it, and
// its address also serves to recognise the class that GetClassInfo finds.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Takes one class through its whole life: registered, refused a second time, found, used by a
// window, and removed once that window is gone. The steps depend on each other, and each refusal
// is checked together with its last-error code.
TEST(WindowClass, NamesIgnoreCaseAndAClassWithWindowsStays) {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = PlainProc;
  window_class.lpszClassName = "ZEVPCFrame";
  const ATOM atom = RegisterClass(&window_class);
  // Atoms for names start at 0xC000. On failure RegisterClass returns 0, which this check catches
  // as well.
  ASSERT_GE(atom, 0xC000);
  window_class.lpszClassName = "zevpcframe";
  EXPECT_EQ(RegisterClass(&window_class), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  window_class.lpfnWndProc = nullptr;
  window_class.lpszClassName = "NoProcedure";
  EXPECT_EQ(RegisterClass(&window_class), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  WNDCLASS found{};
  ASSERT_TRUE(GetClassInfo(nullptr, "ZEVPCFRAME", &found));
  EXPECT_EQ(found.lpfnWndProc, &PlainProc);
  // The name comes back as it was registered, not in the spelling used for the lookup.
  EXPECT_STREQ(found.lpszClassName, "ZEVPCFrame");
  EXPECT_TRUE(GetClassInfo(nullptr, MAKEINTATOM(atom), &found));

  HWND window =
      CreateWindow(MAKEINTATOM(atom), "Main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  char name[8];
  // The class name has 10 characters; the buffer of 8 holds 7 of them and the terminating NUL, and
  // the return value counts only the characters copied.
  EXPECT_EQ(GetClassName(window, name, sizeof(name)), 7);
  EXPECT_STREQ(name, "ZEVPCFr");  // cut to the buffer
  EXPECT_FALSE(UnregisterClass("ZEVPCFrame", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClass("ZEVPCFrame", nullptr));
  // With the class gone, creating a window reports ERROR_CANNOT_FIND_WND_CLASS, while removing the
  // class again reports ERROR_CLASS_DOES_NOT_EXIST.
  EXPECT_EQ(CreateWindow("ZEVPCFrame", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_FALSE(UnregisterClass("ZEVPCFrame", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST(Window, CreationSendsItsMessagesInOrder) {
  // The recorder has to exist before the window, or the messages sent during creation would be
  // missed.
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  std::string name_at_create;
  TestWindow window(
      [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The title must already be readable while WM_CREATE is handled, so it is fetched here and
        // compared after creation.
        if (message == WM_CREATE) {
          char text[32];
          GetWindowText(hwnd, text, sizeof(text));
          name_at_create = text;
        }
        return std::nullopt;
      },
      WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {10, 20, 310, 220}, "Results"});
  ASSERT_NE(window.hwnd(), nullptr);
  const HWND h = window;
  const std::vector<UINT> numbers = recorder.NumbersFor(h);
  // WM_GETTEXT comes from the handler above.
  EXPECT_EQ(numbers, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_GETTEXT, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  const std::vector<testing_kit::RecordedMessage> all = recorder.For(h);
  // 300 x 200 less a sizing frame of 4 and a caption of 19.
  EXPECT_EQ(all[3], Sent(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(292, 173)));
  // WM_MOVE carries the corner of the client area: 10 + 4 = 14 and 20 + 4 + 19 = 43.
  EXPECT_EQ(all[4], Sent(h, WM_MOVE, 0, MAKELPARAM(14, 43)));
  EXPECT_EQ(all[5], Sent(h, WM_SHOWWINDOW, TRUE, 0));
  EXPECT_EQ(name_at_create, "Results");
  EXPECT_TRUE(IsWindowVisible(h));
}

TEST(Window, CreationFailsWhenTheProcedureRefuses) {
  for (UINT refused : {WM_NCCREATE, WM_CREATE}) {
    SCOPED_TRACE(refused);
    MessageRecorder recorder(MessageRecorder::Mode::kReceived);
    TestWindow window([refused](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The two messages refuse in different ways: WM_NCCREATE with FALSE, WM_CREATE with -1,
      // because 0 from WM_CREATE means go on.
      if (message == refused) return refused == WM_CREATE ? -1 : FALSE;
      return std::nullopt;
    });
    // Creation returns no handle, so the one to check is taken from the last recorded message.
    EXPECT_EQ(window.hwnd(), nullptr);
    // The half-made window got WM_NCDESTROY and is gone.
    const std::vector<testing_kit::RecordedMessage> all = recorder.All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().message, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(all.back().hwnd));
  }
}

TEST(Window, DestroyGoesOwnedFirstThenDestroyDownwardsAndNcDestroyUpwards) {
  std::vector<std::string> log;
  // The name is copied into the handler, which outlives this call; the log is shared by reference,
  // so the entries of all windows land in one order.
  auto logger = [&log](std::string name) -> Handler {
    return [&log, name](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_DESTROY) log.push_back(name + " destroy");
      if (message == WM_NCDESTROY) log.push_back(name + " ncdestroy");
      return std::nullopt;
    };
  };
  TestWindow frame(logger("frame"));
  TestWindow first(logger("first"), WindowOptions{WS_CHILD, 0, frame});
  TestWindow grandchild(logger("grandchild"), WindowOptions{WS_CHILD, 0, first});
  TestWindow second(logger("second"), WindowOptions{WS_CHILD, 0, frame});
  // The parent given here is a child window, and a child cannot own a popup: ownership passes to
  // its top-level window.
  TestWindow owned(logger("owned"), WindowOptions{WS_POPUP, 0, second});  // owned by the frame
  EXPECT_EQ(GetWindow(owned, GW_OWNER), frame.hwnd());
  EXPECT_TRUE(DestroyWindow(frame));
  // The owned popup is finished completely before the frame gets its own WM_DESTROY. After that a
  // parent hears WM_DESTROY before its children, but WM_NCDESTROY only after them.
  EXPECT_EQ(log, (std::vector<std::string>{"owned destroy", "owned ncdestroy", "frame destroy", "first destroy",
                                           "grandchild destroy", "second destroy", "grandchild ncdestroy",
                                           "first ncdestroy", "second ncdestroy", "frame ncdestroy"}));
  for (HWND hwnd : {frame.hwnd(), first.hwnd(), grandchild.hwnd(), second.hwnd(), owned.hwnd()}) {
    EXPECT_FALSE(IsWindow(hwnd));
  }
  EXPECT_FALSE(DestroyWindow(frame));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(Window, TextKeepsItsBytesAndIsCutToTheBuffer) {
  TestWindow window;
  // The byte B2 is a superscript two in code page 1252 and not valid UTF-8 on its own. It must
  // pass through unchanged and count as one character, which makes 18.
  EXPECT_TRUE(SetWindowText(window, "Beam M\xB2 - Frame 12"));
  EXPECT_EQ(GetWindowTextLength(window), 18);
  char text[64];
  EXPECT_EQ(GetWindowText(window, text, sizeof(text)), 18);
  EXPECT_STREQ(text, "Beam M\xB2 - Frame 12");
  // A size of 7 leaves room for 6 characters and the NUL, so the cut falls just before the B2
  // byte.
  EXPECT_EQ(GetWindowText(window, text, 7), 6);
  EXPECT_STREQ(text, "Beam M");
  EXPECT_EQ(GetWindowText(window, text, 0), 0);
  EXPECT_TRUE(SetWindowText(window, nullptr));
  EXPECT_EQ(GetWindowTextLength(window), 0);
  // For an unknown window the buffer is emptied as well, so a caller that ignores the 0 does not
  // read the earlier text.
  EXPECT_EQ(GetWindowText(reinterpret_cast<HWND>(0x7FFFFFF0), text, sizeof(text)), 0);
  EXPECT_STREQ(text, "");
}

// Each window keeps the icons it is given; the small one falls back to the
// big one.
TEST(Window, IconsAreKeptPerWindow) {
  TestWindow frame, plot;
  const auto big = reinterpret_cast<HICON>(std::uintptr_t{0x10000 + 22100});
  const auto other = reinterpret_cast<HICON>(std::uintptr_t{0x10000 + 22106});
  // WM_SETICON answers with the icon it replaces: 0 here, and the first icon when the frame's big
  // one is set again further down.
  EXPECT_EQ(SendMessage(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  EXPECT_EQ(SendMessage(frame, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(SendMessage(plot, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(SendMessage(plot, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(other)), 0);
  // The fallback works one way only: a small icon does not stand in for a missing big one.
  EXPECT_EQ(SendMessage(plot, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(InternalGetWindowIcon(plot, ICON_SMALL), other);
  EXPECT_EQ(SendMessage(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(other)), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(InternalGetWindowIcon(frame, ICON_BIG), other);
  EXPECT_EQ(InternalGetWindowIcon(reinterpret_cast<HWND>(0x7FFFFFF0), ICON_BIG), nullptr);
}

// Global because a window procedure is a plain function and cannot capture a local.
int counting_calls = 0;
// Answers WM_USER with a running count, so the result of SendMessage shows whether this procedure
// or the earlier one was in place.
LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return ++counting_calls;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(Window, LongsHoldStylesIdsUserDataAndExtraBytes) {
  TestWindow parent;
  TestWindow child(
      {},
      WindowOptions{WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, parent, {0, 0, 10, 10}, "", reinterpret_cast<HMENU>(1234)});
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)), WS_CHILD | WS_BORDER);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(child, GWL_EXSTYLE)), WS_EX_CLIENTEDGE);
  EXPECT_EQ(GetWindowLong(child, GWL_ID), 1234);
  EXPECT_EQ(GetWindowLongPtr(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent.hwnd()));
  // The popup bit is the sign bit of a LONG: it must come back unchanged.
  SetWindowLong(parent, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CAPTION));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(parent, GWL_STYLE)), WS_POPUP | WS_CAPTION);

  // SetWindowLong returns the previous value, and the extra bytes start as zero: first 0, then 77.
  EXPECT_EQ(SetWindowLong(child, 0, 77), 0);
  EXPECT_EQ(SetWindowLong(child, 0, 78), 77);
  // The value needs more than 32 bits, so this shows that all eight bytes from offset 8 are kept;
  // the 78 at offset 0 must survive the write.
  EXPECT_EQ(SetWindowLongPtr(child, 8, 0x123456789), 0);
  EXPECT_EQ(GetWindowLongPtr(child, 8), 0x123456789);
  EXPECT_EQ(GetWindowLong(child, 0), 78);
  // Eight bytes from offset 9 would end at 17. The result 0 could also be a stored value, so the
  // error code is what tells them apart.
  EXPECT_EQ(GetWindowLongPtr(child, 9), 0);  // past the 16 extra bytes
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetWindowLong(child, GWL_WNDPROC), 0);  // a pointer does not fit
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

  // Subclassing: the new procedure receives what the window is sent.
  counting_calls = 0;
  const LONG_PTR old_proc = SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc));
  EXPECT_NE(old_proc, 0);
  EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 1);
  SetWindowLongPtr(child, GWLP_WNDPROC, old_proc);
  EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 0);
}

TEST(Window, RelationsFollowTheTreeAndTheZOrder) {
  TestWindow frame;
  TestWindow first({}, WindowOptions{WS_CHILD, 0, frame});
  TestWindow second({}, WindowOptions{WS_CHILD, 0, frame});
  TestWindow popup({}, WindowOptions{WS_POPUP, 0, first});
  TestWindow tool({}, WindowOptions{WS_OVERLAPPED, 0, frame});
  // Children keep creation order; top-level windows go on top.
  EXPECT_EQ(GetWindow(frame, GW_CHILD), first.hwnd());
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second.hwnd());
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first.hwnd());
  // The tool window was created last and is therefore first among the top-level windows, ahead of
  // the popup and the frame.
  EXPECT_EQ(GetWindow(frame, GW_HWNDFIRST), tool.hwnd());
  EXPECT_EQ(GetParent(first), frame.hwnd());
  EXPECT_EQ(GetParent(popup), frame.hwnd());  // a popup's owner
  EXPECT_EQ(GetParent(tool), nullptr);        // an overlapped window has none
  EXPECT_EQ(GetWindow(tool, GW_OWNER), frame.hwnd());
  EXPECT_TRUE(IsChild(frame, first));
  EXPECT_FALSE(IsChild(frame, popup));

  // SetParent returns the former parent. Moving the second window below the first also takes it
  // out of the frame's list of children, so the first has no sibling left.
  EXPECT_EQ(SetParent(second, first), frame.hwnd());
  EXPECT_TRUE(IsChild(first, second));
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), nullptr);
  // The second window is now a child of the first, so this move would close a loop in the tree.
  EXPECT_EQ(SetParent(first, second), nullptr);  // under its own child
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(GetWindow(frame, GW_CHILD), first.hwnd());  // the only child left
}

TEST(Window, FindWindowIgnoresCaseAndLooksAtTopLevelWindowsOnly) {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = PlainProc;
  window_class.lpszClassName = "TLogoAppForm";
  RegisterClass(&window_class);
  HWND console = CreateWindow("TLogoAppForm", "Helivex III Control Console", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  HWND inner = CreateWindow("TLogoAppForm", "Inner", WS_CHILD, 0, 0, 10, 10, console, nullptr, nullptr, nullptr);
  // The title starts with the byte C9, a capital E with an acute accent; the search below uses E9,
  // its small form.
  HWND accented =
      CreateWindow("TLogoAppForm", "\xC9tat M\xB2", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const struct {
    LPCSTR class_name;
    LPCSTR title;
    HWND expected;
  } kCases[] = {
      {"tlogoappform", "HELIVEX III CONTROL CONSOLE", console},
      {nullptr, "helivex iii control console", console},
      {"TLogoAppForm", "Inner", nullptr},  // children are not searched
      {"TLogoAppForm", "Helivex III", nullptr},
      {"TLogoAppForm", "\xE9TAT m\xB2", accented},  // code page 1252 letters fold too
      {"NoSuchClass", nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title ? c.title : "(any)");
    EXPECT_EQ(FindWindow(c.class_name, c.title), c.expected);
  }
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(inner, &process), GetCurrentThreadId());
  EXPECT_EQ(process, GetCurrentProcessId());
  // Destroying the console destroys its child Inner with it. All windows of the class must be gone
  // before UnregisterClass can succeed.
  DestroyWindow(console);
  DestroyWindow(accented);
  EXPECT_EQ(FindWindow("TLogoAppForm", nullptr), nullptr);
  UnregisterClass("TLogoAppForm", nullptr);
}

}  // namespace
