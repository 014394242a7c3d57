// Tool tips: the tip shows after the pointer rests on a tool, with the tool's
// text (its own, a string resource, or asked of its window), and goes again:
// when the pointer leaves, after a while, when a menu opens or when its
// window loses the activation. It never takes the activation itself.
#include "platform/ui/tool_tip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ui/tests/control_host.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace {

using ui_test::ControlHost;
using ui_test::Notification;

class ToolTip : public ::testing::Test {
 protected:
  ToolTip() {
    tip_ = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, host_.hwnd(),
                          nullptr, nullptr, nullptr);
    button_ = host_.Make(WC_BUTTON, "Start", BS_PUSHBUTTON, {10, 10, 90, 34}, 17509);
  }
  ~ToolTip() override { DestroyWindow(tip_); }
  void AddTool(LPSTR text, HINSTANCE instance = nullptr) {
    TOOLINFO tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = host_.hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(button_);
    tool.hinst = instance;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));
  }
  std::string Shown() {
    if (!IsWindowVisible(tip_)) return "(hidden)";
    char text[80] = "";
    TOOLINFO tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = host_.hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(button_);
    tool.lpszText = text;
    SendMessage(tip_, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
  }
  testing_kit::VirtualTime time_;
  ControlHost host_;
  HWND tip_ = nullptr;
  HWND button_ = nullptr;
};

TEST_F(ToolTip, RestingOnAToolShowsItsTipBelowThePointer) {
  AddTool(const_cast<LPSTR>("Start the run"));
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  testing_kit::MoveTo(button_, POINT{20, 10});
  testing_kit::PumpFor(400);
  EXPECT_EQ(Shown(), "(hidden)");  // not yet: the initial delay is 500 ms
  testing_kit::PumpFor(200);
  EXPECT_EQ(Shown(), "Start the run");
  POINT pointer{};
  GetCursorPos(&pointer);
  RECT rect{};
  GetWindowRect(tip_, &rect);
  EXPECT_EQ(rect.left, pointer.x);
  EXPECT_GT(rect.top, pointer.y);
  EXPECT_GE(rect.right - rect.left, ControlHost::TextWidth(tip_, "Start the run"));
  // It goes after five seconds, or when the pointer leaves the tool.
  testing_kit::PumpFor(5000);
  EXPECT_EQ(Shown(), "(hidden)");
  testing_kit::MoveTo(button_, POINT{30, 10});
  testing_kit::MoveTo(host_.hwnd(), POINT{300, 300});
  testing_kit::PumpFor(1000);
  EXPECT_EQ(Shown(), "(hidden)");
}

TEST_F(ToolTip, ThePointerLeavingForAnotherWindowTakesTheTipAway) {
  AddTool(const_cast<LPSTR>("Start the run"));
  testing_kit::MoveTo(button_, POINT{20, 10});
  testing_kit::PumpFor(600);
  ASSERT_EQ(Shown(), "Start the run");
  // Off the tool's window: no move of its own ever says so.
  SetCursorPos(2000, 1500);
  testing_kit::PumpFor(300);
  EXPECT_EQ(Shown(), "(hidden)");
}

TEST_F(ToolTip, TheTextMayComeFromAResourceOrTheToolsWindow) {
  static constexpr winlayer::StringResource kStrings[] = {{17509, "Stop the table"}};
  winlayer::RegisterStringTable(nullptr, kStrings);
  AddTool(const_cast<LPSTR>(MAKEINTRESOURCE(17509)));
  testing_kit::MoveTo(button_, POINT{20, 10});
  testing_kit::PumpFor(600);
  EXPECT_EQ(Shown(), "Stop the table");
  // A callback tool: the window that holds it is asked.
  SendMessage(tip_, TTM_POP, 0, 0);
  TOOLINFO tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = host_.hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(button_);
  SendMessage(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
  AddTool(LPSTR_TEXTCALLBACK);
  host_.SetAnswer([](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (message != WM_NOTIFY || info->hdr.code != TTN_GETDISPINFO) return std::nullopt;
    std::strcpy(info->szText, "Asked");
    return 0;
  });
  testing_kit::MoveTo(button_, POINT{25, 10});
  testing_kit::MoveTo(host_.hwnd(), POINT{300, 300});
  testing_kit::MoveTo(button_, POINT{20, 10});
  testing_kit::PumpFor(600);
  EXPECT_EQ(Shown(), "Asked");
  host_.Take();
  // Switched off, it shows nothing.
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  testing_kit::MoveTo(host_.hwnd(), POINT{300, 300});
  testing_kit::MoveTo(button_, POINT{20, 10});
  testing_kit::PumpFor(600);
  EXPECT_EQ(Shown(), "(hidden)");
}

// However its creator made it (the control bar gives no styles at all, the
// fixture a top-most pop-up), a tip is a top-most pop-up that is never
// active, so that showing it takes neither the activation nor, on a
// display, the keyboard and with it the pointer's release from its owner.
TEST_F(ToolTip, ATipIsATopMostPopupThatNeverTakesTheActivation) {
  const HWND bar_tip =
      CreateWindowEx(0, TOOLTIPS_CLASS, "", TTS_ALWAYSTIP, 0, 0, 0, 0, button_, nullptr, nullptr, nullptr);
  for (HWND tip : {tip_, bar_tip}) {
    SCOPED_TRACE(tip == tip_ ? "pop-up" : "no styles, a child window's");
    EXPECT_EQ(GetWindowLong(tip, GWL_STYLE) & (WS_POPUP | WS_CHILD), static_cast<LONG>(WS_POPUP));
    constexpr DWORD kNeverActive = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    EXPECT_EQ(GetWindowLong(tip, GWL_EXSTYLE) & kNeverActive, static_cast<LONG>(kNeverActive));
    EXPECT_EQ(GetWindow(tip, GW_OWNER), host_.hwnd());
  }
  DestroyWindow(bar_tip);
  SetActiveWindow(host_.hwnd());
  SetFocus(button_);
  AddTool(const_cast<LPSTR>("Start the run"));
  testing_kit::MoveTo(button_, POINT{20, 10});
  testing_kit::PumpFor(600);
  ASSERT_EQ(Shown(), "Start the run");
  EXPECT_EQ(GetActiveWindow(), host_.hwnd());
  EXPECT_EQ(GetFocus(), button_);
}

TEST_F(ToolTip, AMenuOpeningOrTheWindowLosingTheActivationTakesTheTipAway) {
  AddTool(const_cast<LPSTR>("Start the run"));
  SetActiveWindow(host_.hwnd());
  const auto show = [&] {
    testing_kit::MoveTo(host_.hwnd(), POINT{300, 300});
    testing_kit::MoveTo(button_, POINT{20, 10});
    testing_kit::PumpFor(600);
    return Shown() == "Start the run";
  };

  // A menu opened while the pointer rests on the tool (from the keyboard, or
  // a context menu): the tip goes at once.
  ASSERT_TRUE(show());
  // Looked at from inside the menu's loop, which dispatches what is posted.
  std::string seen;
  host_.SetAnswer([&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    seen = IsWindowVisible(tip_) ? "shown" : "hidden";
    EndMenu();
    return 0;
  });
  PostMessage(host_.hwnd(), WM_APP, 0, 0);
  const HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 901, "&Zoom in");
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 400, 300, 0, host_.hwnd(), nullptr), 0);
  DestroyMenu(menu);
  host_.SetAnswer(nullptr);
  EXPECT_EQ(seen, "hidden") << "the tip stayed over the open menu";

  // Another window activated (a dialog, another program's window).
  ASSERT_TRUE(show());
  win_test::TestWindow other(
      [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; },
      win_test::WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {600, 40, 800, 200}, "Other"});
  SetActiveWindow(other);
  EXPECT_EQ(Shown(), "(hidden)");
}

}  // namespace
