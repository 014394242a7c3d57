// Buttons: clicks by mouse, space and BM_CLICK, automatic check boxes and
// radio groups, owner drawing, and what they paint.
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include "platform/ui/tests/control_host.h"
#include "testing/ui_input.h"

namespace {

using ui_test::Command;
using ui_test::ControlHost;
using ui_test::Notification;

// Walks one button through its ways of being clicked. `Take` hands over what has arrived since the
// last call, so each step checks just its own notifications.
TEST(Button, APushButtonActsWhenReleasedOverItAndNotifiesTheParent) {
  ControlHost host;
  const HWND button = host.Make(WC_BUTTON, "Start", BS_PUSHBUTTON | WS_TABSTOP, {10, 10, 90, 34}, 7);
  testing_kit::Click(button);
  testing_kit::PumpWaiting();
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Command(7, BN_CLICKED)}));
  EXPECT_EQ(GetFocus(), button);  // a press takes the focus
  // Pressed, then released away from it: nothing.
  testing_kit::MoveTo(button, POINT{40, 12});
  testing_kit::PressButton();
  testing_kit::PumpWaiting();
  // The state also carries the check and focus bits, so the pushed bit is masked out before
  // comparing.
  EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  // The button is 80 pixels wide, so x = 200 lies well outside it.
  testing_kit::MoveTo(button, POINT{200, 12});
  testing_kit::ReleaseButton();
  testing_kit::PumpWaiting();
  EXPECT_TRUE(host.Take().empty());
  EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  // The space bar, and BM_CLICK.
  testing_kit::Press(VK_SPACE);
  // The key goes to the window with the focus, which is the button since the first click. It has
  // to be pumped, while BM_CLICK is sent and acts at once.
  testing_kit::PumpWaiting();
  SendMessage(button, BM_CLICK, 0, 0);
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Command(7, BN_CLICKED), Command(7, BN_CLICKED)}));
  // A disabled button takes no click.
  EnableWindow(button, FALSE);
  testing_kit::Click(button);
  testing_kit::PumpWaiting();
  SendMessage(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(host.Take().empty());
}

TEST(Button, AutomaticCheckBoxesCycleTheirStates) {
  ControlHost host;
  // Each row starts with a fresh, unchecked box, and its states are those read after one click
  // each. Three clicks take the three-state box round to unchecked again.
  const struct {
    DWORD style;
    std::vector<UINT> states;  // after each click
  } kCases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},  // not automatic: the parent decides
  };
  int id = 20;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.style);
    const HWND box = host.Make(WC_BUTTON, "Auto &exposure", c.style, {10, 10, 150, 26}, ++id);
    for (const UINT state : c.states) {
      SendMessage(box, BM_CLICK, 0, 0);
      EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(state));
    }
    // Even the box that is not automatic must report its clicks, since its parent has to set the
    // check.
    EXPECT_EQ(host.Take().size(), c.states.size());  // BN_CLICKED each time
    // A two-state box refuses the third state.
    SendMessage(box, BM_SETCHECK, BST_INDETERMINATE, 0);
    // The plain BS_CHECKBOX was unchecked until now, so finding it checked shows that the third
    // state is turned into a check and not just ignored.
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0),
              static_cast<LRESULT>(c.style == BS_AUTO3STATE ? BST_INDETERMINATE : BST_CHECKED));
    // The next box is made at the same place.
    DestroyWindow(box);
  }
}

// A group runs from a control with WS_GROUP up to the next one that has it, so A, B and C belong
// together and the fourth button starts its own group.
TEST(Button, AnAutomaticRadioButtonUnchecksTheRestOfItsGroup) {
  ControlHost host;
  const HWND a = host.Make(WC_BUTTON, "A", BS_AUTORADIOBUTTON | WS_GROUP, {10, 10, 80, 26}, 1);
  const HWND b = host.Make(WC_BUTTON, "B", BS_AUTORADIOBUTTON, {10, 30, 80, 46}, 2);
  const HWND c = host.Make(WC_BUTTON, "C", BS_AUTORADIOBUTTON, {10, 50, 80, 66}, 3);
  const HWND other = host.Make(WC_BUTTON, "Other group", BS_AUTORADIOBUTTON | WS_GROUP, {10, 70, 120, 86}, 4);
  // Set by message and not by a click, so it must not show up among the notifications compared at
  // the end.
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  testing_kit::Click(b);
  testing_kit::PumpWaiting();
  testing_kit::Click(c);
  testing_kit::PumpWaiting();
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // This button was checked by the first click, so the second click must have cleared it.
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The checked one is its group's tab stop.
  EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_TABSTOP);
  // B had the check between the two clicks; the tab stop must not stay behind with it.
  EXPECT_FALSE(GetWindowLong(b, GWL_STYLE) & WS_TABSTOP);
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Command(2, BN_CLICKED), Command(3, BN_CLICKED)}));
}

TEST(Button, PaintingFollowsTheStyleAndTheTextMetrics) {
  ControlHost host;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A check box: its square at the left, its text after it.
  const HWND box = host.Make(WC_BUTTON, "Subtract", BS_AUTOCHECKBOX, {10, 10, 200, 30}, 1);
  const auto [first, last] = ControlHost::InkColumns(box, RECT{0, 0, 190, 20}, face);
  EXPECT_EQ(first, 0);  // the square's edge
  // The text starts after a 13-pixel square and a gap of 4. With a text 50 wide the end would be
  // 67, and the last inked column may be 64 to 67, because a glyph can end short of its advance
  // width.
  const int text_end = 13 + 4 + ControlHost::TextWidth(box, "Subtract");
  EXPECT_GE(last, text_end - 3);
  EXPECT_LE(last, text_end);
  EXPECT_EQ(ControlHost::Pixel(box, POINT{6, 10}), GetSysColor(COLOR_WINDOW));  // inside the empty square
  SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  // The same inside of the square, now measured against its own window colour: anything found
  // there is the mark.
  EXPECT_EQ(ControlHost::InkColumns(box, RECT{3, 3, 10, 16}, GetSysColor(COLOR_WINDOW)).first, 3);  // the mark
  // A default push button: a black ring, its text centred.
  const HWND ok = host.Make(WC_BUTTON, "OK", BS_DEFPUSHBUTTON, {10, 40, 110, 64}, 2);
  EXPECT_EQ(ControlHost::Pixel(ok, POINT{0, 12}), GetSysColor(COLOR_WINDOWFRAME));
  const int width = ControlHost::TextWidth(ok, "OK");
  // The rectangle stays clear of the ring and the edges, so that the text alone counts as ink.
  const auto text = ControlHost::InkColumns(ok, RECT{5, 6, 95, 18}, face);
  // The last column is included in the text, hence the + 1: columns 40 to 59 have their middle at
  // (40 + 59 + 1) / 2 = 50, half the button's width of 100.
  EXPECT_NEAR((text.first + text.second + 1) / 2.0, 50, 1.5);
  EXPECT_NEAR(text.second - text.first + 1, width, 2);
  // A plain push button has no ring: its corner is the raised edge's white.
  const HWND plain = host.Make(WC_BUTTON, "Cancel", BS_PUSHBUTTON, {10, 70, 110, 94}, 3);
  EXPECT_EQ(ControlHost::Pixel(plain, POINT{0, 0}), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST(Button, OwnerDrawnButtonsAskTheParentToDraw) {
  ControlHost host;
  std::vector<DRAWITEMSTRUCT> draws;
  host.SetAnswer([&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_DRAWITEM) return std::nullopt;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Copied, because the structure is the sender's and need not outlive the message.
    draws.push_back(*item);
    FillRect(item->hDC, &item->rcItem, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return TRUE;
  });
  const HWND button = host.Make(WC_BUTTON, "", BS_OWNERDRAW, {10, 10, 60, 40}, 9);
  // The button must have painted by now. Stopping here matters, since `back` on an empty vector is
  // undefined.
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, ODT_BUTTON);
  EXPECT_EQ(draws.back().CtlID, 9u);
  // The rectangle is in the button's own coordinates: 10..60 by 10..40 in the parent becomes 50 by
  // 30 from zero.
  EXPECT_EQ(draws.back().rcItem, (RECT{0, 0, 50, 30}));
  EXPECT_EQ(ControlHost::Pixel(button, POINT{25, 15}), RGB(0, 0, 0));
  SendMessage(button, BM_SETSTATE, TRUE, 0);
  // Forces the pending paint now, so that the last entry is the one for the pressed state.
  UpdateWindow(button);
  EXPECT_TRUE(draws.back().itemState & ODS_SELECTED);
}

TEST(Button, ABitmapButtonShowsItsBitmapCentred) {
  ControlHost host;
  const HWND button = host.Make(WC_BUTTON, "", BS_PUSHBUTTON | BS_BITMAP, {10, 10, 70, 50}, 5);
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down. The picture is 20 by 10 pixels of 32
  // bits, which are the 200 values filled in below.
  info.bmiHeader = BITMAPINFOHEADER{40, 20, -10, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::fill_n(static_cast<std::uint32_t*>(bits), 200, 0x00FF0000u);  // red
  // The answer is the previous image, and there was none.
  EXPECT_EQ(SendMessage(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
  EXPECT_EQ(SendMessage(button, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
  // 20 pixels centred in the face inside the 3-pixel edge (3..57): 20..39.
  EXPECT_EQ(ControlHost::InkColumns(button, RECT{3, 20, 57, 21}, GetSysColor(COLOR_BTNFACE)), std::make_pair(20, 39));
  // The DIB's pixels hold red in the high colour byte (0x00FF0000), while a COLORREF holds it in
  // the lowest, so both spell the same red.
  EXPECT_EQ(ControlHost::Pixel(button, POINT{30, 20}), RGB(255, 0, 0));
  // The button goes first because it still refers to the bitmap.
  DestroyWindow(button);
  DeleteObject(bitmap);
}

}  // namespace
