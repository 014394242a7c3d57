// Statics: WM_CTLCOLORSTATIC's colours, aligned and prefixed text measured by
// the layer's metrics, frames and rectangles, icons, and clicks.
#include "platform/ui/static_control.h"

#include <gtest/gtest.h>

#include "platform/ui/tests/control_host.h"
#include "testing/ui_input.h"

namespace {

using ui_test::Command;
using ui_test::ControlHost;
using ui_test::Notification;

// The parent's answer does two things: it sets the text colour on the DC passed in wParam, and it
// returns the brush the static fills its background with.
TEST(Static, TheParentsCtlColorAnswerPaintsTheBackgroundAndText) {
  ControlHost host;
  HBRUSH green = CreateSolidBrush(RGB(128, 255, 128));
  host.SetAnswer([&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_CTLCOLORSTATIC) return std::nullopt;
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(200, 0, 0));
    return reinterpret_cast<LRESULT>(green);
  });
  const HWND lamp = host.Make(WC_STATIC, "V", SS_CENTER, {10, 10, 34, 30}, 1);
  // The control is 24 by 20, so (1, 18) lies in the bottom left corner, clear of the centred
  // glyph, and shows the bare background.
  EXPECT_EQ(ControlHost::Pixel(lamp, POINT{1, 18}), RGB(128, 255, 128));
  // The glyph is drawn in the parent's red (smoothed into the green at its edges).
  bool red = false;
  for (int x = 0; x < 24 && !red; ++x) {
    for (int y = 0; y < 20 && !red; ++y) {
      const COLORREF p = ControlHost::Pixel(lamp, POINT{x, y});
      // The margin of 60 keeps the background from passing: pure text gives 200 > 0 + 60, while
      // the green gives 128 > 255 + 60, which fails.
      red = GetRValue(p) > GetGValue(p) + 60;
    }
  }
  EXPECT_TRUE(red);
  // Without an answer, the button face.
  host.SetAnswer({});
  // Changing the answer repaints nothing by itself; the static has to be invalidated to ask its
  // parent again.
  InvalidateRect(lamp, nullptr, TRUE);
  EXPECT_EQ(ControlHost::Pixel(lamp, POINT{1, 18}), GetSysColor(COLOR_BTNFACE));
  DestroyWindow(lamp);
  // The brush stays the test's to free, and goes only after the static that was painted with it.
  DeleteObject(green);
}

TEST(Static, TextIsAlignedByTheLayersOwnMetrics) {
  ControlHost host;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const struct {
    DWORD style;
    const char* text;
    const char* measured;  // what DrawText draws of it
  } kCases[] = {
      {SS_LEFT, "Width", "Width"},           {SS_RIGHT, "Width", "Width"},
      {SS_CENTER, "Width", "Width"},         {SS_LEFT, "&Width", "Width"},  // the mnemonic's "&" is not drawn
      {SS_LEFT | SS_NOPREFIX, "A&B", "A&B"},                                // unless SS_NOPREFIX
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const HWND label = host.Make(WC_STATIC, c.text, c.style, {10, 10, 210, 30}, 2);
    const int width = ControlHost::TextWidth(label, c.measured);
    const auto [first, last] = ControlHost::InkColumns(label, RECT{0, 0, 200, 20}, face);
    // The column where the text cell should start in the 200 wide label: a text 40 wide gives 160
    // for SS_RIGHT and 80 for SS_CENTER. SS_LEFT has no bit to test, so it is what remains.
    const int left = (c.style & SS_RIGHT) ? 200 - width : (c.style & SS_CENTER) ? (200 - width) / 2 : 0;
    EXPECT_GE(first, left);
    EXPECT_LE(first, left + 2);  // a glyph's ink starts at or a little after its cell
    EXPECT_LE(last, left + width);
    EXPECT_GE(last, left + width - 3);
    // Each label takes the same place in the host, so the last one must go before the next is
    // measured.
    DestroyWindow(label);
  }
}

TEST(Static, RectanglesFramesAndIcons) {
  ControlHost host;
  const HWND black = host.Make(WC_STATIC, "", SS_BLACKRECT, {10, 10, 30, 30}, 1);
  // The "black" of SS_BLACKRECT is the system's window frame colour, so the test compares with
  // that and not with RGB(0, 0, 0).
  EXPECT_EQ(ControlHost::Pixel(black, POINT{10, 10}), GetSysColor(COLOR_WINDOWFRAME));
  const HWND frame = host.Make(WC_STATIC, "", SS_GRAYFRAME, {40, 10, 60, 30}, 2);
  // Column 0 is on the frame's left edge; (10, 10) is the middle of the 20 by 20 control, which a
  // frame leaves unfilled.
  EXPECT_EQ(ControlHost::Pixel(frame, POINT{0, 10}), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ControlHost::Pixel(frame, POINT{10, 10}), GetSysColor(COLOR_BTNFACE));
  const HWND icon = host.Make(WC_STATIC, "", SS_ICON, {70, 10, 102, 42}, 3);
  const HICON stop = LoadIcon(nullptr, IDI_HAND);
  ASSERT_NE(stop, nullptr);
  // STM_SETICON returns the icon it replaces, here 0 because none was set before.
  EXPECT_EQ(SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(stop), 0), 0);
  EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(stop));
  EXPECT_EQ(ControlHost::Pixel(icon, POINT{16, 6}), RGB(224, 0, 0));             // the red disc
  EXPECT_EQ(ControlHost::Pixel(icon, POINT{0, 0}), GetSysColor(COLOR_BTNFACE));  // transparent corner
}

TEST(Static, OnlyANotifyingStaticTakesClicks) {
  ControlHost host;
  const HWND quiet = host.Make(WC_STATIC, "Quiet", SS_LEFT, {10, 10, 100, 30}, 1);
  const HWND loud = host.Make(WC_STATIC, "Loud", SS_LEFT | SS_NOTIFY, {10, 40, 100, 60}, 2);
  // The quiet static is clicked first, so a notification from it would stand before the loud one's
  // in the list compared below.
  testing_kit::Click(quiet);
  testing_kit::PumpWaiting();
  testing_kit::Click(loud);
  testing_kit::PumpWaiting();
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Command(2, STN_CLICKED)}));
  SetWindowText(quiet, "Changed");
  char text[16];
  GetWindowText(quiet, text, sizeof text);
  EXPECT_STREQ(text, "Changed");
}

}  // namespace
