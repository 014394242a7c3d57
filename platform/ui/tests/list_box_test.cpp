// List boxes: items in sorted or given order, finding them, selection by keys
// and mouse (single, extended), notifications and scrolling.
#include "platform/ui/list_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/tests/control_host.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace {

using ui_test::Command;
using ui_test::ControlHost;
using ui_test::Notification;

// The text starts empty, so an index the list refuses yields an empty string. LB_GETTEXT is given
// no buffer size, so a test's items must stay under 64 characters with the terminator.
std::string ItemText(HWND list, int index) {
  char text[64] = "";
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// Items go in by LB_ADDSTRING, so a list with LBS_SORT places them by its own order, not the order
// given here.
void Add(HWND list, std::initializer_list<const char*> items) {
  for (const char* item : items) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

TEST(ListBox, ItemsKeepTheirOrderAndAreFoundWithoutRegardToCase) {
  ControlHost host;
  const HWND list = host.Make(WC_LISTBOX, "", LBS_SORT, {10, 10, 160, 110}, 3, WS_EX_CLIENTEDGE);
  // Each return value is the index where the item landed: "Beam" sorts before "gain" and takes 0,
  // then "camera" goes between them at 1.
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("gain")), 0);
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Beam")), 0);
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("camera")), 1);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("aperture")), 1);  // insert keeps its place
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(ItemText(list, 0), "Beam");
  EXPECT_EQ(ItemText(list, 1), "aperture");
  EXPECT_EQ(ItemText(list, 3), "gain");
  // The order is now Beam, aperture, camera, gain; "camera" is six characters, the terminator not
  // counted.
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 2, 0), 6);
  const struct {
    UINT message;
    int start;
    const char* text;
    LRESULT found;
  } kFinds[] = {
      {LB_FINDSTRING, -1, "CAM", 2},       {LB_FINDSTRING, 2, "", 3},  // the item after `start`
      {LB_FINDSTRING, 3, "b", 0},                                      // round the end
      {LB_FINDSTRINGEXACT, -1, "GAIN", 3}, {LB_FINDSTRINGEXACT, -1, "gai", LB_ERR},
  };
  // A search begins after `start` and wraps, with -1 meaning from the top. The empty string is a
  // prefix of whatever comes next, so from 2 it finds 3; "b" from 3 wraps to "Beam" at 0; "gai" is
  // only a prefix, so the exact search fails.
  for (const auto& f : kFinds) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(SendMessage(list, f.message, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)), f.found);
  }
  SendMessage(list, LB_SETITEMDATA, 2, 0x1234);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 0x1234);
  // Deleting returns the count left. "camera" moves from 2 to 1, and its data must move with it.
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 0x1234);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 7, 0), LB_ERR);
  // The null buffer is harmless only if the index is refused before any text is written.
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
  EXPECT_TRUE(host.Take().empty());
}

TEST(ListBox, KeysAndClicksSelectAndNotifyProgramsDoNot) {
  ControlHost host;
  const HWND list = host.Make(WC_LISTBOX, "", LBS_NOTIFY, {10, 10, 160, 200}, 3, WS_EX_CLIENTEDGE);
  Add(list, {"Frame 1", "Frame 2", "Frame 3", "Gain", "Reference"});
  SendMessage(list, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(host.Take().empty());
  SetFocus(list);
  // Drops what the focus change reported, so the next Take holds the keys' notifications alone.
  host.Take();
  // From item 1, Down goes to 2, End to 4, and "g" wraps round to "Gain" at 3: three moves, three
  // notifications.
  testing_kit::Press(VK_DOWN);
  testing_kit::Press(VK_END);
  testing_kit::Type("g");
  testing_kit::PumpWaiting();
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Command(3, LBN_SELCHANGE), Command(3, LBN_SELCHANGE),
                                                    Command(3, LBN_SELCHANGE)}));
  const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  RECT item{};
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.top, 2 * height);
  testing_kit::Click(list, POINT{20, item.top + 1});
  testing_kit::PumpWaiting();
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  testing_kit::Click(list, POINT{20, item.top + 1});  // again at once: a double click
  testing_kit::PumpWaiting();
  // Both clicks are taken together: the first moved the selection from 3 to 2, the second reported
  // only the double click.
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Command(3, LBN_SELCHANGE), Command(3, LBN_DBLCLK)}));
}

TEST(ListBox, AnExtendedListSelectsRangesAndToggles) {
  ControlHost host;
  testing_kit::VirtualTime time;
  const HWND list = host.Make(WC_LISTBOX, "", LBS_EXTENDEDSEL | LBS_NOTIFY, {10, 10, 160, 200}, 4);
  Add(list, {"a", "b", "c", "d", "e"});
  const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // The modifiers are pumped before the click and released after it is handled, so the list sees
  // them held. The point is computed from the index alone, which is right only while the list is
  // not scrolled.
  auto click = [&](int index, std::initializer_list<UINT> modifiers) {
    for (UINT m : modifiers) keybd_event(static_cast<BYTE>(m), 0, 0, 0);
    testing_kit::PumpWaiting();
    testing_kit::Click(list, POINT{10, index * height + 2});
    testing_kit::PumpWaiting();
    for (UINT m : modifiers) keybd_event(static_cast<BYTE>(m), 0, KEYEVENTF_KEYUP, 0);
    testing_kit::PumpWaiting();
    time.Advance(1000);  // no double clicks
  };
  // The plain click sets the anchor at 1, Shift extends to 3 (three items), and Control takes 2
  // out again, leaving 1 and 3.
  click(1, {});
  click(3, {VK_SHIFT});
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
  click(2, {VK_CONTROL});
  int selected[5] = {};
  ASSERT_EQ(SendMessage(list, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(selected)), 2);
  EXPECT_EQ(selected[0], 1);
  EXPECT_EQ(selected[1], 3);
  // Index -1 applies to the whole list.
  SendMessage(list, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
  // A single-selection list has no selection count.
  const HWND single = host.Make(WC_LISTBOX, "", 0, {200, 10, 300, 100}, 5);
  EXPECT_EQ(SendMessage(single, LB_GETSELCOUNT, 0, 0), LB_ERR);
}

TEST(ListBox, ALongListScrollsToShowTheSelection) {
  ControlHost host;
  // Made with no height, because the row height needed to size it can only be asked of an existing
  // list.
  const HWND list = host.Make(WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL, {10, 10, 160, 10}, 6);
  const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  MoveWindow(list, 10, 10, 150, 5 * height, TRUE);  // five rows
  for (int i = 0; i < 20; ++i) {
    const std::string item = "Frame " + std::to_string(i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(list, SB_VERT, &info);
  // nMax is the last index, not the count. With five rows to a page the furthest top index is 20 -
  // 5 = 15, which End reaches below.
  EXPECT_EQ(info.nMax, 19);
  EXPECT_EQ(info.nPage, 5u);
  SetFocus(list);
  testing_kit::Press(VK_END);
  testing_kit::PumpWaiting();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 15);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 15);
  SendMessage(list, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  // A click on the bar's lower arrow scrolls one row.
  RECT window{};
  GetWindowRect(list, &window);
  testing_kit::ClickAt(POINT{window.right - 4, window.bottom - 4});
  testing_kit::PumpWaiting();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
}

// The bar shows only while the items do not fit, unless the list keeps it.
TEST(ListBox, TheScrollBarShowsOnlyWhileTheItemsDoNotFit) {
  ControlHost host;
  for (const DWORD keep : {DWORD{0}, LBS_DISABLENOSCROLL}) {
    const HWND list = host.Make(WC_LISTBOX, "", WS_VSCROLL | keep, {10, 10, 160, 10}, 7);
    const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    MoveWindow(list, 10, 10, 150, 3 * height, TRUE);  // three rows
    // The bar's presence is read from the window's style bit, which changes as the bar comes and
    // goes.
    const auto shown = [list] { return (GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) != 0; };
    // Two items fit the three rows, four do not, and two deletions make them fit again.
    Add(list, {"one", "two"});
    EXPECT_EQ(shown(), keep != 0) << keep;
    Add(list, {"three", "four"});
    EXPECT_TRUE(shown()) << keep;
    SendMessage(list, LB_DELETESTRING, 0, 0);
    SendMessage(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(shown(), keep != 0) << keep;
    // The host outlives each pass, and the next list takes the same place and number.
    DestroyWindow(list);
  }
}

}  // namespace
