// Combo boxes: the field and its list, choosing by keys and mouse, the
// dropped list, editable fields and their notifications.
#include "platform/ui/combo_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/tests/control_host.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace {

using ui_test::Command;
using ui_test::ControlHost;
using ui_test::Notification;

// Reads at most 63 characters, enough for the short names used here. The buffer starts empty, so a
// window without text gives an empty string.
std::string TextOf(HWND hwnd) {
  char text[64] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

// Finds the open list among this thread's top-level windows by its class name, or returns null. A
// list that exists but is hidden counts as closed, which is how the tests tell the two states
// apart.
HWND DroppedList() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM out) {
        char name[32];
        GetClassName(hwnd, name, sizeof name);
        if (std::string(name) == "ComboLBox" && IsWindowVisible(hwnd)) *reinterpret_cast<HWND*>(out) = hwnd;
        // TRUE keeps the enumeration going, so if several lists were visible the last one would be
        // returned.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Gives each test a fresh combo box with control id 4 and three cameras. Without CBS_SORT they
// keep the order of adding: Cam-8 is 0, Cam-10 is 1 and Cam-12 is 2.
class Combo : public ::testing::Test {
 protected:
  HWND Make(DWORD style) {
    combo_ = host_.Make(WC_COMBOBOX, "", style | WS_VSCROLL | WS_TABSTOP, {10, 10, 160, 120}, 4);
    for (const char* camera : {"Cam-8", "Cam-10", "Cam-12"}) {
      SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(camera));
    }
    return combo_;
  }
  ControlHost host_;
  testing_kit::VirtualTime time_;  // clicks far apart: never double clicks
  HWND combo_ = nullptr;
};

TEST_F(Combo, ADropDownListIsAFieldAsTallAsItsText) {
  Make(CBS_DROPDOWNLIST | CBS_SORT);
  RECT rect{};
  GetWindowRect(combo_, &rect);
  const auto font = reinterpret_cast<HFONT>(SendMessage(combo_, WM_GETFONT, 0, 0));
  TEXTMETRIC metrics{};
  HDC dc = CreateCompatibleDC(nullptr);
  // A null font from WM_GETFONT means that none was set, so the default GUI font is measured
  // instead.
  SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  GetTextMetrics(dc, &metrics);
  DeleteDC(dc);
  // The control was made 110 pixels tall, but its window is just the field: a text height of 13
  // would give 21.
  EXPECT_EQ(rect.bottom - rect.top, metrics.tmHeight + 8);
  EXPECT_FALSE(GetWindowLong(combo_, GWL_STYLE) & WS_VSCROLL);  // the scroll bar is the list's
  char text[32];
  SendMessage(combo_, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Cam-10");  // sorted
  EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), CB_ERR);
  // Sorting compares characters, not numbers, and '1' comes before '8'. The order is Cam-10,
  // Cam-12, Cam-8, so index 2 is Cam-8.
  EXPECT_EQ(SendMessage(combo_, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(TextOf(combo_), "Cam-8");
  // A start of -1 searches from the first item, and case doesn't matter, so "cam-12" finds index
  // 1.
  EXPECT_EQ(SendMessage(combo_, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("cam-12")), 1);
  // An index past the end returns CB_ERR and also clears the selection, as the next line confirms.
  EXPECT_EQ(SendMessage(combo_, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_TRUE(host_.Take().empty());  // programs' changes say nothing
}

TEST_F(Combo, KeysChooseWithoutDroppingAndNotify) {
  Make(CBS_DROPDOWNLIST);
  SendMessage(combo_, CB_SETCURSEL, 0, 0);
  SetFocus(combo_);
  testing_kit::Press(VK_DOWN);
  testing_kit::Press(VK_DOWN);
  testing_kit::Press(VK_DOWN);  // at the end already: nothing changes
  testing_kit::PumpWaiting();
  // Starting from 0, the three presses give 1, 2 and 2 again, hence just two CBN_SELCHANGE below.
  EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(4, CBN_SETFOCUS), Command(4, CBN_SELCHANGE),
                                                     Command(4, CBN_SELCHANGE)}));
  EXPECT_EQ(DroppedList(), nullptr);
  // F4 drops the list; Up and Enter choose in it; Escape would keep the old choice.
  testing_kit::Press(VK_F4);
  testing_kit::PumpWaiting();
  ASSERT_NE(DroppedList(), nullptr);
  EXPECT_TRUE(SendMessage(combo_, CB_GETDROPPEDSTATE, 0, 0));
  testing_kit::Press(VK_UP);
  testing_kit::Press(VK_RETURN);
  testing_kit::PumpWaiting();
  EXPECT_EQ(DroppedList(), nullptr);
  // Up moved the choice from 2 to 1 inside the list. The parent hears of it once, after the list
  // has closed, and not while the key moves through it.
  EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(4, CBN_DROPDOWN), Command(4, CBN_SELENDOK),
                                                     Command(4, CBN_CLOSEUP), Command(4, CBN_SELCHANGE)}));
  testing_kit::Press(VK_DOWN, {VK_MENU});
  testing_kit::Press(VK_DOWN);
  testing_kit::Press(VK_ESCAPE);
  testing_kit::PumpWaiting();
  // Alt+Down opened the list and Down moved on in it, but Escape drops that move: the choice stays
  // 1 and no CBN_SELCHANGE follows.
  EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(4, CBN_DROPDOWN), Command(4, CBN_SELENDCANCEL),
                                                     Command(4, CBN_CLOSEUP)}));
}

TEST_F(Combo, TheMouseDropsTheListBelowTheFieldAndChoosesInIt) {
  Make(CBS_DROPDOWNLIST);
  testing_kit::Click(combo_);
  testing_kit::PumpWaiting();
  const HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  RECT field{}, dropped{};
  GetWindowRect(combo_, &field);
  GetWindowRect(list, &dropped);
  EXPECT_EQ(dropped.left, field.left);
  EXPECT_EQ(dropped.top, field.bottom);
  EXPECT_EQ(dropped.right, field.right);
  const int height = static_cast<int>(SendMessage(combo_, CB_GETITEMHEIGHT, 0, 0));
  time_.Advance(1000);
  // Two pixels into the third row, index 2. With rows 16 high, y is 34 and the row covers 32 to
  // 47.
  testing_kit::Click(list, POINT{10, 2 * height + 2});
  testing_kit::PumpWaiting();
  EXPECT_EQ(DroppedList(), nullptr);
  EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextOf(combo_), "Cam-12");
  const std::vector<Notification> seen = host_.Take();
  // Just the last notification matters here; those for the focus and the opening list come before
  // it.
  EXPECT_EQ(seen.back(), Command(4, CBN_SELCHANGE));
  // A click anywhere else closes it unchosen.
  time_.Advance(1000);
  testing_kit::Click(combo_);
  testing_kit::PumpWaiting();
  ASSERT_NE(DroppedList(), nullptr);
  time_.Advance(1000);
  // The point lies to the right of the combo box, which ends at x = 160, so it hits neither the
  // field nor the list.
  testing_kit::Click(host_.hwnd(), POINT{300, 300});
  testing_kit::PumpWaiting();
  EXPECT_EQ(DroppedList(), nullptr);
  EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(Combo, AnEditableComboTellsOfTypingAndFillsItsFieldFromTheList) {
  Make(CBS_DROPDOWN);
  const HWND edit = GetDlgItem(combo_, kComboEditId);
  ASSERT_NE(edit, nullptr);
  SetFocus(combo_);  // the focus goes on to the field
  EXPECT_EQ(GetFocus(), edit);
  testing_kit::Type("mm");
  testing_kit::PumpWaiting();
  EXPECT_EQ(TextOf(combo_), "mm");
  // Each typed character brings its own pair, the update before the change.
  EXPECT_EQ(host_.Take(),
            (std::vector<Notification>{Command(4, CBN_SETFOCUS), Command(4, CBN_EDITUPDATE), Command(4, CBN_EDITCHANGE),
                                       Command(4, CBN_EDITUPDATE), Command(4, CBN_EDITCHANGE)}));
  testing_kit::Press(VK_DOWN);
  testing_kit::PumpWaiting();
  // Nothing was selected, and "mm" matches no camera, so Down begins at the first item. Filling
  // the field this way reports a new selection but no edit.
  EXPECT_EQ(TextOf(combo_), "Cam-8");
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(4, CBN_SELCHANGE)}));
  SendMessage(combo_, CB_LIMITTEXT, 3, 0);
  // Clears the five characters already in the field, so that the limit of 3 is tested by typing
  // alone and the "d" is refused.
  SetWindowText(combo_, "");
  testing_kit::Type("abcd");
  testing_kit::PumpWaiting();
  EXPECT_EQ(TextOf(combo_), "abc");
  // Throws away the notifications from the typing, so that the last check sees the loss of focus
  // alone.
  host_.Take();
  SetFocus(host_.hwnd());
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(4, CBN_KILLFOCUS)}));
}

}  // namespace
