// The track bar: keys and clicks move its own thumb and tell the parent with
// TB_* codes; the thumb stands where the range maps onto the channel.
#include "platform/ui/track_bar.h"

#include <gtest/gtest.h>

#include "platform/ui/tests/control_host.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace {

using ui_test::ControlHost;
using ui_test::Notification;

// Builds the notification expected from the bar with id 8. Only the thumb codes are given a
// position; the line, page and end codes are compared with 0.
Notification Track(WORD code, int position = 0) { return Notification{WM_HSCROLL, 8, code, position}; }

TEST(TrackBar, KeysMoveByLinesAndPagesAndEndTheTrack) {
  ControlHost host;
  const HWND bar = host.Make(TRACKBAR_CLASS, "", TBS_AUTOTICKS, {10, 10, 210, 40}, 8);
  // A new bar runs to 100 with a page of a fifth of that, 20, which the page step below relies on.
  EXPECT_EQ(SendMessage(bar, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessage(bar, TBM_GETPAGESIZE, 0, 0), 20);
  SendMessage(bar, TBM_SETPOS, TRUE, 50);
  SetFocus(bar);
  // Each row starts from the position the row before it left: 50, 51, 50, 70, 100, 100, 0.
  const struct {
    UINT key;
    WORD code;
    int position;
  } kCases[] = {
      {VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50},     {VK_NEXT, TB_PAGEDOWN, 70},
      {VK_END, TB_BOTTOM, 100},    {VK_RIGHT, TB_LINEDOWN, 100},  // at the end it stays
      {VK_HOME, TB_TOP, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    // Drops what setting up or taking the focus may have sent, so that only this key's codes are
    // compared.
    host.Take();
    testing_kit::Press(c.key);
    testing_kit::PumpWaiting();
    EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), c.position);
    EXPECT_EQ(host.Take(), (std::vector<Notification>{Track(c.code), Track(TB_ENDTRACK)}));
  }
  // The low word is the new minimum and the high word the maximum. VK_HOME left the position at 0,
  // so it is raised to 10.
  SendMessage(bar, TBM_SETRANGE, TRUE, MAKELPARAM(10, 20));
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 10);  // kept within the new range
  EXPECT_TRUE(host.Take().empty());
}

TEST(TrackBar, TheThumbMapsTheRangeOntoTheChannel) {
  ControlHost host;
  const HWND bar = host.Make(TRACKBAR_CLASS, "", 0, {10, 10, 210, 40}, 8);
  RECT channel{}, thumb{};
  SendMessage(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  for (const int position : {0, 25, 100}) {
    SCOPED_TRACE(position);
    SendMessage(bar, TBM_SETPOS, TRUE, position);
    SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // The right edge is exclusive, hence the - 1: a thumb from 10 to 21 has its middle pixel at
    // 15. In a channel 180 wide, position 25 must put that pixel 45 past the channel's left end.
    EXPECT_EQ((thumb.left + thumb.right - 1) / 2, channel.left + MulDiv(position, channel.right - channel.left, 100));
  }
}

TEST(TrackBar, AClickInTheChannelPagesAndADragTracks) {
  ControlHost host;
  testing_kit::VirtualTime time;
  const HWND bar = host.Make(TRACKBAR_CLASS, "", 0, {10, 10, 210, 40}, 8);
  RECT channel{}, thumb{};
  SendMessage(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // The thumb is at 0, so a point just inside the right end is past it and pages up the range,
  // from 0 to 20.
  testing_kit::Click(bar, POINT{channel.right - 5, channel.top});
  testing_kit::PumpWaiting();
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(host.Take(), (std::vector<Notification>{Track(TB_PAGEDOWN), Track(TB_ENDTRACK)}));
  // Moves the clock on so that the next press does not count as the second half of a double click.
  time.Advance(1000);
  // Asked for only now, because the page step has moved the thumb.
  SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  testing_kit::MoveTo(bar, POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
  testing_kit::PressButton();
  testing_kit::MoveTo(bar, POINT{400, 20});  // far past the end (still over the frame)
  testing_kit::ReleaseButton();
  testing_kit::PumpWaiting();
  EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 100);
  // The drag overshoots the channel, yet both thumb codes carry 100, the end of the range.
  EXPECT_EQ(host.Take(),
            (std::vector<Notification>{Track(TB_THUMBTRACK, 100), Track(TB_THUMBPOSITION, 100), Track(TB_ENDTRACK)}));
}

}  // namespace
