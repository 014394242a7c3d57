// Tool tips: the tip shows after the pointer rests on a tool, with the tool's
// text (its own, a string resource, or asked of its window), and goes again.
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

}  // namespace
