// Scroll bars, the control and a window's own: ranges and positions, the
// codes that clicks, held arrows and drags send, and the thumb painted.
#include "platform/ui/scroll_bar.h"

#include <gtest/gtest.h>

#include "platform/ui/tests/control_host.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace {

using ui_test::ControlHost;
using ui_test::Notification;

Notification Scroll(int id, WORD code, int position = 0) { return Notification{WM_HSCROLL, id, code, position}; }

TEST(ScrollBar, ThePositionStaysWithinTheRangeLessThePage) {
  ControlHost host;
  const HWND bar = host.Make(WC_SCROLLBAR, "", SBS_HORZ, {10, 10, 210, 26}, 3);
  const struct {
    int min, max;
    UINT page;
    int pos, expected;
  } kCases[] = {
      {0, 100, 0, 50, 50}, {0, 100, 0, 150, 100},
      {0, 100, 0, -5, 0},  {0, 100, 20, 95, 81},  // the page's last position is max - page + 1
      {10, 20, 0, 0, 10},  {0, 0, 0, 7, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pos);
    SCROLLINFO info{sizeof info, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), c.expected);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.expected);
  }
  SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 4, TRUE), 0);
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 6, TRUE), 4);
  int min = -1, max = -1;
  EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &min, &max));
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 10);
  EXPECT_TRUE(host.Take().empty());  // programs' changes send nothing
}

TEST(ScrollBar, ClicksSendTheirCodesAndTheOwnerMovesTheBar) {
  ControlHost host;
  const HWND bar = host.Make(WC_SCROLLBAR, "", SBS_HORZ, {10, 10, 210, 26}, 3);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 100, 10, 50, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  testing_kit::VirtualTime time;
  auto click = [&](POINT at) {
    testing_kit::Click(bar, at);
    testing_kit::PumpWaiting();
    time.Advance(1000);
  };
  click(POINT{4, 8});    // the left arrow (16 x 16 at each end)
  click(POINT{196, 8});  // the right arrow
  click(POINT{20, 8});   // the shaft left of the thumb
  click(POINT{180, 8});  // and right of it
  EXPECT_EQ(host.Take(),
            (std::vector<Notification>{Scroll(3, SB_LINELEFT), Scroll(3, SB_ENDSCROLL), Scroll(3, SB_LINERIGHT),
                                       Scroll(3, SB_ENDSCROLL), Scroll(3, SB_PAGELEFT), Scroll(3, SB_ENDSCROLL),
                                       Scroll(3, SB_PAGERIGHT), Scroll(3, SB_ENDSCROLL)}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);  // nobody moved it
  // Keys, where the bar has the focus.
  SetFocus(bar);
  testing_kit::Press(VK_END);
  testing_kit::PumpWaiting();
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Scroll(3, SB_BOTTOM), Scroll(3, SB_ENDSCROLL)}));
}

TEST(ScrollBar, AHeldArrowRepeatsUntilTheButtonGoesUp) {
  ControlHost host;
  testing_kit::VirtualTime time;
  const HWND bar = host.Make(WC_SCROLLBAR, "", SBS_HORZ, {10, 10, 210, 26}, 3);
  // After each line a posted message (handled inside the press's loop, once
  // its timer is set) moves the clock on to the next repeat; the third line
  // lets go.
  constexpr UINT kTick = WM_APP + 1;
  int lines = 0;
  host.SetAnswer([&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kTick) {
      time.Advance(lines == 1 ? 400 : 50);  // the first repeat comes after 400 ms, then every 50
      return 0;
    }
    if (message != WM_HSCROLL || LOWORD(wParam) != SB_LINERIGHT) return std::nullopt;
    if (++lines < 3) {
      PostMessage(host.hwnd(), kTick, 0, 0);
    } else {
      testing_kit::ReleaseButton();
    }
    return 0;
  });
  testing_kit::MoveTo(bar, POINT{196, 8});
  testing_kit::PressButton();
  testing_kit::PumpWaiting();
  EXPECT_EQ(lines, 3);
  const std::vector<Notification> seen = host.Take();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), Scroll(3, SB_ENDSCROLL));
}

TEST(ScrollBar, DraggingTheThumbTracksThenSetsThePosition) {
  ControlHost host;
  const HWND bar = host.Make(WC_SCROLLBAR, "", SBS_HORZ, {10, 10, 210, 26}, 3);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 100, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  // The thumb starts right after the left arrow; drag it past the far end.
  testing_kit::MoveTo(bar, POINT{20, 8});
  testing_kit::PressButton();
  testing_kit::MoveTo(bar, POINT{300, 8});
  testing_kit::ReleaseButton();
  testing_kit::PumpWaiting();
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Scroll(3, SB_THUMBTRACK, 91), Scroll(3, SB_THUMBPOSITION, 91),
                                                    Scroll(3, SB_ENDSCROLL)}));
}

TEST(ScrollBar, AWindowsOwnBarScrollsTheWindowAndShowsItsThumb) {
  std::vector<Notification> seen;
  win_test::TestWindow window(
      [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_VSCROLL) seen.push_back(Notification{message, static_cast<int>(lParam), LOWORD(wParam), 0});
        return std::nullopt;
      },
      win_test::WindowOptions{WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, nullptr, {100, 100, 400, 300}});
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 99, 20, 0, 0};
  SetScrollInfo(window, SB_VERT, &info, TRUE);
  testing_kit::PumpWaiting();
  winlayer::NonClientLayout layout;
  ASSERT_TRUE(winlayer::LayOutNonClient(window, layout));
  const RECT& bar = layout.vertical_scroll;
  RECT rect{};
  GetWindowRect(window, &rect);
  testing_kit::ClickAt(POINT{rect.left + bar.left + 8, rect.top + bar.bottom - 8});  // the lower arrow
  testing_kit::PumpWaiting();
  EXPECT_EQ(seen, (std::vector<Notification>{Notification{WM_VSCROLL, 0, SB_LINEDOWN, 0},
                                             Notification{WM_VSCROLL, 0, SB_ENDSCROLL, 0}}));
  // The thumb (a plain raised face) lies right below the upper arrow; the
  // shaft below it is dotted with white.
  gdi::PaintFrames(window);
  HDC dc = GetWindowDC(window);
  auto white_dots = [&](int top) {
    int dots = 0;
    for (int y = top; y < top + 4; ++y) {
      for (int x = bar.left + 6; x < bar.left + 10; ++x) dots += GetPixel(dc, x, y) == RGB(255, 255, 255);
    }
    return dots;
  };
  EXPECT_EQ(white_dots(bar.top + 16 + 4), 0);
  EXPECT_EQ(white_dots(bar.bottom - 24), 8);
  ReleaseDC(window, dc);
}

}  // namespace
