#include "morvane/m2/plot/plot_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using morvane::plot::GridLine;
using morvane::plot::PlotBounds;

TEST(PlotGeometry, PositionRangeNarrowsToTheFramesSpread) {
  struct Case {
    double zL, zR;
    int left, right;
  } cases[] = {
      {10, 30, 0, 40},       // 50: -50..100, 20: -20..60, 10: 0..40 (40 is not > 2 x 20)
      {30, 10, 0, 40},       // a run from far to near
      {100, 100, 50, 150},   // one position: nothing to refine against
      {50, 350, 0, 400},     // a long run keeps step 50
      {200, 202, 199, 203},  // down to step 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zL);
    PlotBounds bounds;
    morvane::plot::PositionBounds(c.zL, c.zR, bounds);
    EXPECT_EQ(bounds.left, c.left);
    EXPECT_EQ(bounds.right, c.right);
  }
}

TEST(PlotGeometry, GridStepsLinesAndLabels) {
  EXPECT_EQ(morvane::plot::GridStep(2000), 200);
  EXPECT_EQ(morvane::plot::GridStep(1550), 100);  // 155 cut to a multiple of 100
  EXPECT_EQ(morvane::plot::GridStep(470), 40);    // 47 cut to a multiple of 10
  EXPECT_EQ(morvane::plot::GridStep(80), 8);
  EXPECT_EQ(morvane::plot::GridStep(3), 1);
  EXPECT_EQ(morvane::plot::GridStep(0), 1);

  std::vector<int> lines, labels;
  for (const GridLine& line : morvane::plot::GridLines(0, 2000, false)) {
    lines.push_back(line.value);
    if (line.labelled) labels.push_back(line.value);
  }
  EXPECT_EQ(lines, (std::vector<int>{200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800}));
  EXPECT_EQ(labels, (std::vector<int>{400, 800, 1200, 1600}));
  // The position grid labels its first line.
  EXPECT_EQ(morvane::plot::GridLines(0, 40, true), (std::vector<GridLine>{{4, true},
                                                                          {8, false},
                                                                          {12, true},
                                                                          {16, false},
                                                                          {20, true},
                                                                          {24, false},
                                                                          {28, true},
                                                                          {32, false},
                                                                          {36, true}}));
}

TEST(PlotGeometry, AnEmptyRangeGivesAFiniteScale) {
  EXPECT_EQ(morvane::plot::Scale(500, 0), 500.0);
  EXPECT_EQ(morvane::plot::Scale(500, -3), 500.0);
  EXPECT_EQ(morvane::plot::Scale(500, 250), 2.0);
  // Widths in millimetres round to one value; the range stays one unit high.
  PlotBounds bounds;
  morvane::plot::WidthBounds(0.3, 0.5, bounds);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.bottom, 1);
  morvane::plot::WidthBounds(400, 1300, bounds);  // 5 % of 1000 each side
  EXPECT_EQ(bounds.top, 350);
  EXPECT_EQ(bounds.bottom, 1350);
}

TEST(PlotGeometry, ZonesAgainstAKnownFit) {
  M2ResultsStruct fit{};
  EXPECT_EQ(morvane::plot::ZoneCheck(fit, 10.0), 1);  // no fit
  fit.Laser.M2 = TDblPoint(1.2, 1.3);
  fit.Artificial.WaistWidth = TDblPoint(100, 100);  // um
  fit.Artificial.Divergence = TDblPoint(10, 10);    // mrad: 10 um per mm
  fit.Artificial.WaistLocation = TDblPoint(100, 100);
  struct Case {
    double z;
    int zone;
  } cases[] = {{50, 1}, {95, 2}, {105, 3}, {120, 4}, {200, 5}};
  for (const Case& c : cases) EXPECT_EQ(morvane::plot::ZoneCheck(fit, c.z), c.zone) << c.z;
  // Before either waist counts as before.
  fit.Artificial.WaistLocation = TDblPoint(100, 110);
  EXPECT_EQ(morvane::plot::ZoneCheck(fit, 105), 2);
  EXPECT_NEAR(morvane::plot::FittedWidth(fit, false, 130), std::hypot(100.0, 300.0), 1e-9);
}

// A 20 x 16 surface inside a buffer with a guard band of 12 bytes all round.
struct GuardedSurface {
  static constexpr int kWidth = 20, kHeight = 16, kGuard = 12, kStride = kWidth + 2 * kGuard;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(kStride * (kHeight + 2 * kGuard), 0);
  morvane::plot::Surface8 surface{buffer.data() + kGuard * kStride + kGuard, kWidth, kHeight, kStride};
  unsigned char At(int x, int y) const { return buffer[(y + kGuard) * kStride + x + kGuard]; }
  int Count(unsigned char colour, bool inside) const {
    int n = 0;
    for (int y = -kGuard; y < kHeight + kGuard; ++y)
      for (int x = -kGuard; x < kWidth + kGuard; ++x) {
        const bool in = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
        if (in == inside && At(x, y) == colour) ++n;
      }
    return n;
  }
};

TEST(PlotGeometry, SymbolsAreCutAtEveryEdge) {
  // Centres on each edge and corner, partly and wholly outside; y counts from the bottom.
  const int points[][2] = {{0, 8}, {19, 8}, {10, 0}, {10, 15}, {-3, -3}, {22, 18}, {-20, 8}, {40, 40}};
  for (bool hilite : {false, true}) {
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << (hilite ? " inverted" : ""));
      GuardedSurface s;
      morvane::plot::PaintSymbol(s.surface, p[0], p[1], morvane::plot::kXSymbol, 10, 10, hilite, 7);
      EXPECT_EQ(s.Count(7, false), 0);
    }
  }
  // Whole: the X's 40 set bits; inverted, the 60 clear ones of its box.
  GuardedSurface s;
  morvane::plot::PaintSymbol(s.surface, 10, 8, morvane::plot::kXSymbol, 10, 10, false, 7);
  EXPECT_EQ(s.Count(7, true), 40);
  GuardedSurface inverted;
  morvane::plot::PaintSymbol(inverted.surface, 10, 8, morvane::plot::kXSymbol, 10, 10, true, 7);
  EXPECT_EQ(inverted.Count(7, true), 60);
  // The box's top row is height - y - 1 - 5, its left column x - 5; row 1 of
  // the X is 390: columns 1, 2, 7 and 8.
  EXPECT_EQ(s.At(6, 3), 7);
  EXPECT_EQ(s.At(5, 3), 0);
  // Half the box past the left edge keeps its right half.
  GuardedSurface left;
  morvane::plot::PaintSymbol(left.surface, 0, 8, morvane::plot::kExcludedSymbol, 10, 10, false, 7);
  EXPECT_EQ(left.Count(7, true), 8);  // the square's right two columns of four
}

}  // namespace
