// The progress bar: range, position, steps that start again past the end,
// and a fill that covers the done fraction.
#include "platform/ui/progress_bar.h"

#include <gtest/gtest.h>

#include "platform/ui/tests/control_host.h"

namespace {

using ui_test::ControlHost;

TEST(ProgressBar, PositionsStayInTheRangeAndStepsStartAgainPastTheEnd) {
  ControlHost host;
  const HWND bar = host.Make(PROGRESS_CLASS, "", 0, {10, 10, 210, 26}, 1);
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 40, 0), 0);
  EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 140, 0), 40);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 100);
  SendMessage(bar, PBM_SETPOS, 85, 0);
  EXPECT_EQ(SendMessage(bar, PBM_STEPIT, 0, 0), 85);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 95);
  SendMessage(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 5);  // 105 starts again
  EXPECT_EQ(SendMessage(bar, PBM_SETSTEP, 25, 0), 10);
  EXPECT_EQ(SendMessage(bar, PBM_DELTAPOS, 7, 0), 5);
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 12);
  EXPECT_EQ(SendMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(10, 20)), MAKELONG(0, 100));
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 12);
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, TRUE, 0), 10);
}

TEST(ProgressBar, TheFillCoversTheDoneFraction) {
  ControlHost host;
  const HWND bar = host.Make(PROGRESS_CLASS, "", PBS_SMOOTH, {10, 10, 210, 26}, 1);
  for (const int percent : {0, 30, 100}) {
    SCOPED_TRACE(percent);
    SendMessage(bar, PBM_SETPOS, percent, 0);
    // The inside starts two pixels in (the sunken edge and a margin): 196 wide.
    const auto [first, last] = ControlHost::InkColumns(bar, RECT{2, 8, 198, 9}, GetSysColor(COLOR_BTNFACE));
    if (percent == 0) {
      EXPECT_EQ(first, -1);
    } else {
      EXPECT_EQ(first, 2);
      EXPECT_EQ(last - first + 1, MulDiv(percent, 196, 100));
    }
  }
  // In blocks, whole blocks only, with gaps.
  const HWND blocks = host.Make(PROGRESS_CLASS, "", 0, {10, 40, 210, 56}, 2);
  SendMessage(blocks, PBM_SETPOS, 50, 0);
  EXPECT_EQ(ControlHost::Pixel(blocks, POINT{3, 8}), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(ControlHost::Pixel(blocks, POINT{190, 8}), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
