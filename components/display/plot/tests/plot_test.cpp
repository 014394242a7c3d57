// The width plot: its ranges and grid from a run's frames, the glyphs, the
// caustics, the point under the mouse and the current frame.
#include "components/display/plot/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace components::display {
namespace {

struct Point {
  double z, wx, wy;
  bool exclude = false;
};

// A run of small complete frames with the given world z and widths;
// array[0] and the entry after the last are null.
struct PlotRun {
  std::vector<std::unique_ptr<TVCLFrame<int>>> frames;
  // frames owns the objects and array only borrows them, so the run must outlive every plot that
  // was given array.data().
  std::vector<TVCLFrame<int>*> array{nullptr};

  explicit PlotRun(const std::vector<Point>& points) {
    for (const Point& p : points) {
      auto f = std::make_unique<TVCLFrame<int>>(4, 4);
      VCLHeader& h = *f->GetHeader();
      h.Flags = kFlagComplete;
      h.Results.ZLocation.WorldValue = p.z;
      h.Results.BeamWidthX.WorldValue = p.wx;
      h.Results.BeamWidthY.WorldValue = p.wy;
      h.Exclude = p.exclude;
      array.push_back(f.get());
      frames.push_back(std::move(f));
    }
    array.push_back(nullptr);
  }
};

// Binds a plot to an 8-bit bitmap, so a test can read palette entries straight from ScanLine. The
// bitmap is declared first and therefore outlives the plot that points at it. FSurface stays null
// unless a test sets it.
struct PlotFixture {
  vcl::TBitmap bitmap;
  TPlot plot{nullptr};
  PlotFixture(int w, int h) {
    bitmap.SetPixelFormat(vcl::pf8bit);
    bitmap.SetSize(w, h);
    plot.FBitmap = &bitmap;
    plot.FCanvas = &bitmap.Canvas();
    plot.FShow = true;
  }
};

std::vector<double> Values(const std::vector<PlotGridLine>& lines, bool labelled_only) {
  std::vector<double> v;
  for (const PlotGridLine& l : lines)
    if (!labelled_only || l.labelled) v.push_back(l.value);
  return v;
}

TEST(PlotTest, ZRangeAndGridFollowTheFirstAndLastFrame) {
  // The range reaches 60 mm past either end frame: 210 - 60 = 150 and 1390 + 60 = 1450. With 1300
  // pixels for 1300 mm the scale is exactly 1 pixel per millimetre.
  PlotRun run({{210, 1, 1}, {800, 1.2, 1.3}, {1390, 2, 2}});
  PlotFixture f(1300, 400);
  f.plot.SetFrameArray(run.array.data());
  EXPECT_EQ(f.plot.FFrameCount, 3);
  EXPECT_DOUBLE_EQ(f.plot.FZLow, 150);
  EXPECT_DOUBLE_EQ(f.plot.FZHigh, 1450);
  EXPECT_DOUBLE_EQ(f.plot.FZScale, 1300.0 / 1300);
  const auto lines = ZGridLines(f.plot.FZLow, f.plot.FZHigh);
  EXPECT_EQ(Values(lines, false),
            (std::vector<double>{200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400}));
  EXPECT_EQ(Values(lines, true), (std::vector<double>{200, 400, 600, 800, 1000, 1200, 1400}));
  EXPECT_EQ(ZLabel(200), " 200mm");
}

TEST(PlotTest, WidthRangeAndGridWithoutAFit) {
  // The range runs from the smallest to the largest width of either axis, widened at both ends by
  // 1/18 of that span: (1.85 - 0.5) / 18 = 0.075, hence 0.425 and 1.925.
  PlotRun run({{100, 0.5, 0.7}, {200, 1.85, 1.2}});
  PlotFixture f(400, 300);
  f.plot.SetFrameArray(run.array.data());
  EXPECT_NEAR(f.plot.FWidthLow, 0.425, 1e-12);
  EXPECT_NEAR(f.plot.FWidthHigh, 1.925, 1e-12);
  // The range goes in as millimetres but the lines come back in micrometres: 0.425 to 1.925 gives
  // 500 to 1900 in steps of 100, with the even hundreds labelled.
  const auto lines = WidthGridLines(f.plot.FWidthLow, f.plot.FWidthHigh);
  std::vector<double> expected;
  for (int v = 500; v <= 1900; v += 100) expected.push_back(v);
  EXPECT_EQ(Values(lines, false), expected);
  std::vector<std::string> labels;
  for (double v : Values(lines, true)) labels.push_back(WidthLabel(v));
  EXPECT_EQ(labels,
            (std::vector<std::string>{"0.60 mm", "0.80 mm", "1.00 mm", "1.20 mm", "1.40 mm", "1.60 mm", "1.80 mm"}));
}

TEST(PlotTest, DegenerateRuns) {
  const struct {
    std::vector<Point> points;
    double z_low, z_high, w_low, w_high;
  } kCases[] = {
      // One frame at z 0, all widths equal: the width axis starts at 0.
      {{{0, 1.0, 1.0}}, -50, 50, -0.0555555555555556, 1.0555555555555556},
      // All widths 0: the sensor height in millimetres (4 rows x 2^1 x 5 um).
      {{{0, 0, 0}}, -50, 50, -0.0022222222222222, 0.0422222222222222},
  };
  // Both runs have a width span of zero, so the low end drops to 0 before the 1/18 margin is
  // applied: 1 / 18 = 0.0556 in the first case, 0.04 / 18 = 0.00222 in the second.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.z_high);
    PlotRun run(c.points);
    run.frames[0]->GetHeader()->CaptureResolution = 1;
    run.frames[0]->GetHeader()->PixelVScale = 5;
    PlotFixture f(200, 100);
    f.plot.SetFrameArray(run.array.data());
    EXPECT_DOUBLE_EQ(f.plot.FZLow, c.z_low);
    EXPECT_DOUBLE_EQ(f.plot.FZHigh, c.z_high);
    EXPECT_NEAR(f.plot.FWidthLow, c.w_low, 1e-12);
    EXPECT_NEAR(f.plot.FWidthHigh, c.w_high, 1e-12);
  }
}

TEST(PlotTest, AReversedRunNeitherLoopsNorDividesByZero) {
  // The z range follows the first and last frame, not the smallest and largest z, so a run from
  // 1000 down to 0 ends with low above high. The grid must then be empty, and Paint and MouseMove
  // pass simply by returning.
  PlotRun run({{1000, 1, 2}, {0, 2, 1}});
  PlotFixture f(300, 200);
  f.plot.SetFrameArray(run.array.data());
  EXPECT_GT(f.plot.FZLow, f.plot.FZHigh);
  EXPECT_TRUE(ZGridLines(f.plot.FZLow, f.plot.FZHigh).empty());
  f.plot.Paint();
  f.plot.MouseMove(0, 10, 10);
}

TEST(PlotTest, AMouseNineColumnsBesideAPointSelectsItTenDoNot) {
  PlotRun run({{100, 1.0, 1.5}, {500, 2.0, 2.5}});
  PlotFixture f(400, 300);
  vcl::TControl surface(nullptr);
  surface.SetBounds(0, 0, 400, 300);
  f.plot.FSurface = &surface;
  int clicked = 0;
  f.plot.FOnPointClick = [&](vcl::TObject*, int frame) { clicked = frame; };
  f.plot.SetFrameArray(run.array.data());

  // Repeats the plot's mapping: offset from the low end times the scale, truncated. Widths grow
  // upwards while bitmap rows grow downwards, which is why the row is subtracted from 300 below.
  const int column = static_cast<int>(std::trunc((500 - f.plot.FZLow) * f.plot.FZScale));
  const int x_row = static_cast<int>(std::trunc((2.0 - f.plot.FWidthLow) * f.plot.FWidthScale));
  const int y = 300 - x_row - 1 + 3;  // 3 pixels from the X row

  f.plot.MouseMove(0, column + 10, y);
  EXPECT_EQ(f.plot.FSelected, 0);
  EXPECT_EQ(f.plot.FCursor, 0);
  f.plot.Click();
  EXPECT_EQ(clicked, 0);

  f.plot.MouseMove(0, column - 9, y);
  EXPECT_EQ(f.plot.FSelected, 2);
  EXPECT_EQ(f.plot.FCursor, -12);
  // The click reports the selected frame and then drops the selection, so the later move over the
  // hidden plot starts with nothing selected.
  f.plot.Click();
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(f.plot.FSelected, 0);

  f.plot.FShow = false;
  f.plot.MouseMove(0, column, y);
  EXPECT_EQ(f.plot.FSelected, 0);
}

// The glyph cell as text, '#' where the entry was written.
std::vector<std::string> Cell(vcl::TBitmap& b, int left, int top) {
  std::vector<std::string> rows;
  for (int y = top; y < top + 16; ++y) {
    std::string row;
    for (int x = left; x < left + 16; ++x) row += b.ScanLine(y)[x] == 157 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(PlotTest, CurrentPointsAreFilledSquaresWithTheLetterCutOut) {
  PlotFixture f(64, 64);
  // x is the centre column and y the centre height counted from the bottom edge. The second cell
  // covers rows 15 to 30 and the first rows 35 to 50, so neither disturbs the other.
  f.plot.PlotPointt(32, 20, kGlyphX, 16, 16, false, 157);
  f.plot.PlotPointt(8 + 16, 40, kGlyphX, 16, 16, true, 157);
  // Cell of (32, 20): top row 64 - 20 - 8 - 1 = 35, left column 24.
  const auto plain = Cell(f.bitmap, 24, 35);
  const auto inverted = Cell(f.bitmap, 16, 64 - 40 - 8 - 1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool bit = (kGlyphX[y] & (0x8000u >> x)) != 0;
      EXPECT_EQ(plain[y][x] == '#', bit) << x << "," << y;
      EXPECT_EQ(inverted[y][x] == '#', !bit) << x << "," << y;
    }
  }
}

TEST(PlotTest, CellsCutAtTheEdgeStartWithTheGlyphsFirstRow) {
  PlotFixture f(20, 20);
  // Top row 20 - 20 - 8 - 1 = -9: rows 0 .. 6 get glyph rows 0 .. 6.
  f.plot.PlotPointt(8, 20, kGlyphDot, 16, 16, false, 157);
  // The cell would span rows -9 to 6, which leaves 7 visible rows. They show the glyph from its
  // top, not its last 7 rows as plain clipping would.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(f.bitmap.ScanLine(y)[x] == 157, (kGlyphDot[y] & (0x8000u >> x)) != 0) << x << "," << y;
  EXPECT_EQ(f.bitmap.ScanLine(7)[5], 0);
}

TEST(PlotTest, PaintDrawsPointsAndTheCaustics) {
  PlotRun run({{100, 1.0, 1.2}, {300, 0.6, 0.7, true}, {500, 1.0, 1.2}});
  PlotFixture f(400, 300);
  f.plot.FM2Results.Laser.M2.x = 1.3;
  f.plot.FM2Results.Artificial.WaistWidth = {0.6, 0.7};
  f.plot.FM2Results.Artificial.Divergence = {0.002, 0.0025};
  f.plot.FM2Results.Artificial.WaistLocation = {300, 300};
  f.plot.SetFrameArray(run.array.data());
  f.plot.SetCurrentFrame(1);
  EXPECT_EQ(f.plot.FCurrentFrame, run.frames[0].get());
  f.plot.Paint();
  int x_curve = 0, y_curve = 0, x_symbol = 0, y_symbol = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const std::uint8_t e = f.bitmap.ScanLine(y)[x];
      // Entries 158 and 160 belong to the X and Y curves, 157 and 159 to their point symbols; each
      // comparison adds 1 or 0.
      x_curve += e == 158;
      y_curve += e == 160;
      x_symbol += e == 157;
      y_symbol += e == 159;
    }
  EXPECT_GT(x_curve, 200);
  EXPECT_GT(y_curve, 200);
  EXPECT_GT(x_symbol, 100);  // the current point's filled square among them
  EXPECT_GT(y_symbol, 100);

  // A frame without the complete flag is no current frame.
  run.frames[1]->GetHeader()->Flags = 0;
  // The number is still taken over while the pointer becomes null, so the two can disagree and
  // FCurrentFrame needs its own null check.
  f.plot.SetCurrentFrame(2);
  EXPECT_EQ(f.plot.FCurrentFrame, nullptr);
  EXPECT_EQ(f.plot.FCurrentFrameNumber, 2);
}

}  // namespace
}  // namespace components::display
