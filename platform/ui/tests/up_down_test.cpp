// The up-down control: its buddy, ranges, UDN_DELTAPOS asked first through
// WM_NOTIFY, the scroll messages after, wrapping, arrow keys.
#include "platform/ui/up_down.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/tests/control_host.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace {

using ui_test::ControlHost;
using ui_test::Notification;

Notification Delta(int id, int step) { return Notification{WM_NOTIFY, id, UDN_DELTAPOS, step}; }
Notification VScroll(int id, WORD code, int position) { return Notification{WM_VSCROLL, id, code, position}; }

std::string BuddyText(HWND hwnd) {
  char text[32] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

class UpDown : public ::testing::Test {
 protected:
  // An edit field and its arrows, made as a dialog template would: the
  // arrows after the field, taking it as their buddy.
  void Make(DWORD style) {
    buddy_ = host_.Make(WC_EDIT, "", ES_NUMBER, {10, 10, 90, 34}, 20, WS_EX_CLIENTEDGE);
    arrows_ = host_.Make(UPDOWN_CLASS, "", style | UDS_AUTOBUDDY | UDS_SETBUDDYINT, {0, 0, 16, 24}, 21);
    host_.Take();
  }
  void ClickArrow(bool up) {
    RECT r{};
    GetClientRect(arrows_, &r);
    testing_kit::Click(arrows_, POINT{r.right / 2, up ? 3 : r.bottom - 3});
    testing_kit::PumpWaiting();
    time_.Advance(1000);
  }
  // What the arrows told the parent (the buddy's own notifications left out).
  std::vector<Notification> FromArrows() {
    std::vector<Notification> seen;
    for (const Notification& n : host_.Take()) {
      if (n.id == 21) seen.push_back(n);
    }
    return seen;
  }
  ControlHost host_;
  testing_kit::VirtualTime time_;
  HWND buddy_ = nullptr, arrows_ = nullptr;
};

TEST_F(UpDown, AlignedRightItTakesTheBuddysRightSide) {
  Make(UDS_ALIGNRIGHT);
  EXPECT_EQ(SendMessage(arrows_, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy_));
  RECT field{}, arrows{};
  GetWindowRect(buddy_, &field);
  GetWindowRect(arrows_, &arrows);
  EXPECT_EQ(field.right - field.left, 80 - 16);
  EXPECT_EQ(arrows.left, field.right);
  EXPECT_EQ(arrows.top, field.top);
  EXPECT_EQ(arrows.bottom, field.bottom);
}

TEST_F(UpDown, EachStepIsAskedThenReported) {
  Make(UDS_ALIGNRIGHT);
  SendMessage(arrows_, UDM_SETRANGE, 0, MAKELPARAM(2, 0));  // 0..2
  SendMessage(arrows_, UDM_SETPOS, 0, MAKELPARAM(1, 0));
  EXPECT_EQ(BuddyText(buddy_), "1");
  ClickArrow(true);
  EXPECT_EQ(LOWORD(SendMessage(arrows_, UDM_GETPOS, 0, 0)), 2);
  EXPECT_EQ(BuddyText(buddy_), "2");
  ClickArrow(true);  // at the top: it stays, and still says so
  EXPECT_EQ(LOWORD(SendMessage(arrows_, UDM_GETPOS, 0, 0)), 2);
  EXPECT_EQ(FromArrows(),
            (std::vector<Notification>{Delta(21, 1), VScroll(21, SB_THUMBPOSITION, 2), VScroll(21, SB_ENDSCROLL, 2),
                                       Delta(21, 1), VScroll(21, SB_THUMBPOSITION, 2), VScroll(21, SB_ENDSCROLL, 2)}));
  // The parent may refuse a step, or change it.
  int answer = 1;
  host_.SetAnswer([&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != UDN_DELTAPOS) return std::nullopt;
    if (answer == 0) reinterpret_cast<NMUPDOWN*>(lParam)->iDelta = -2;
    return answer;
  });
  ClickArrow(false);
  EXPECT_EQ(LOWORD(SendMessage(arrows_, UDM_GETPOS, 0, 0)), 2);
  answer = 0;
  ClickArrow(false);  // down by the parent's two
  EXPECT_EQ(LOWORD(SendMessage(arrows_, UDM_GETPOS, 0, 0)), 0);
}

TEST_F(UpDown, TheDefaultRangeRunsBackwardsAndWrapGoesRound) {
  Make(UDS_WRAP);
  EXPECT_EQ(SendMessage(arrows_, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  SendMessage(arrows_, UDM_SETPOS, 0, MAKELPARAM(50, 0));
  ClickArrow(true);  // up counts down in the reversed range
  EXPECT_EQ(LOWORD(SendMessage(arrows_, UDM_GETPOS, 0, 0)), 49);
  SendMessage(arrows_, UDM_SETRANGE32, 0, 3);
  SendMessage(arrows_, UDM_SETPOS32, 0, 3);
  ClickArrow(true);
  EXPECT_EQ(SendMessage(arrows_, UDM_GETPOS32, 0, 0), 0);  // round past the top
  ClickArrow(false);
  EXPECT_EQ(SendMessage(arrows_, UDM_GETPOS32, 0, 0), 3);
}

TEST_F(UpDown, TheBuddysArrowKeysAndTextDriveThePosition) {
  Make(UDS_ARROWKEYS);
  SendMessage(arrows_, UDM_SETRANGE32, 0, 5000);
  SendMessage(arrows_, UDM_SETPOS32, 0, 1233);
  SetFocus(buddy_);
  host_.Take();
  testing_kit::Press(VK_UP);
  testing_kit::PumpWaiting();
  EXPECT_EQ(BuddyText(buddy_), "1,234");  // thousands separated
  EXPECT_EQ(FromArrows(), (std::vector<Notification>{Delta(21, 1), VScroll(21, SB_THUMBPOSITION, 1234),
                                                     VScroll(21, SB_ENDSCROLL, 1234)}));
  // The position follows what the user types into the buddy.
  SetWindowText(buddy_, "77");
  EXPECT_EQ(SendMessage(arrows_, UDM_GETPOS, 0, 0), MAKELONG(77, 0));
  SetWindowText(buddy_, "seven");
  EXPECT_EQ(HIWORD(SendMessage(arrows_, UDM_GETPOS, 0, 0)), 1);  // not a number: the error flag
  BOOL error = FALSE;
  SetWindowText(buddy_, "9000");  // out of range
  SendMessage(arrows_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  EXPECT_TRUE(error);
}

}  // namespace
