// The 3-D view's drawing without a window: contour lines of a radially
// symmetric peak, the colours of split segments, and the wire frame's
// horizon keeping every pixel inside the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "morvane/views/wire_frame.h"

namespace {

using namespace morvane::views;

// A frame of `size` x `size` pixels and its row pointers.
struct Frame {
  explicit Frame(int size) : pixels(static_cast<std::size_t>(size) * size), rows(static_cast<std::size_t>(size)) {
    for (int y = 0; y < size; ++y) rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y) * size];
  }
  std::vector<short> pixels;
  std::vector<short*> rows;
};

// A round Gaussian of `peak` display units centred on pixel (32, 32) of a
// 64 x 64 frame, pixels with 7 fraction bits under the display value.
Frame Peak(double peak, int shift) {
  Frame f(64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double r2 = (x - 32.0) * (x - 32.0) + (y - 32.0) * (y - 32.0);
      f.rows[static_cast<std::size_t>(y)][x] = static_cast<short>(peak * std::exp(-r2 / 128.0) * (1 << shift));
    }
  return f;
}

class WireFrameTest : public testing::Test {
 protected:
  WireFrameTest() : surface(kW * kH), table(8192) {
    // Each display value its own colour, so that a pixel tells its value.
    for (int v = -4096; v < 4096; ++v) table[static_cast<std::size_t>(v + 4096)] = static_cast<unsigned char>(v & 0xFF);
    wire.SetSurface(surface.data(), kW, kH);
    wire.lut = table.data() + 4096;
    wire.r3 = RECT{0, 0, 64, 64};
    wire.proj = MakeProjection(wire.r3, RECT{0, 0, kW, kH}, 30, 40);
  }

  SurfaceSampler Sampler(const Frame& f, int shift) const {
    SurfaceSampler s;
    s.rows = f.rows.data();
    s.shift = shift;
    return s;
  }

  bool Written(unsigned char colour) const {
    return std::find(surface.begin(), surface.end(), colour) != surface.end();
  }

  static constexpr int kW = 320;
  static constexpr int kH = 240;
  std::vector<unsigned char> surface;
  std::vector<unsigned char> table;
  WireFrame wire;
};

TEST_F(WireFrameTest, ARoundPeakGivesOneClosedContourPerLevelBelowItsTopAndLeavesNoMark) {
  for (const int scale : {0, 1, 2}) {
    SCOPED_TRACE(scale);
    std::fill(surface.begin(), surface.end(), 0);
    const int shift = 7 - scale;
    // 200 display units above zero at magnification 1, twice at 2, ...
    const Frame f = Peak(200.0, 7);
    Frame scaled(64);
    for (std::size_t i = 0; i < f.pixels.size(); ++i)
      scaled.pixels[i] = static_cast<short>(f.pixels[i] >> (7 - shift) << (7 - shift));
    wire.scale = scale;
    wire.PlotContour(Sampler(scaled, shift));
    for (int k = 0; k < 16; ++k) {
      const int level = 15 + 16 * k;
      const auto i = static_cast<std::size_t>(k);
      EXPECT_EQ(wire.Contours().closed[i], level < 200 ? 1 : 0) << level;
      EXPECT_EQ(wire.Contours().open[i], 0) << level;
      EXPECT_EQ(wire.Contours().marks_left[i], 0) << level;
      // Each level's line has the colour of the level.
      EXPECT_EQ(Written(static_cast<unsigned char>(level)), level < 200) << level;
    }
  }
}

TEST_F(WireFrameTest, ASurfaceBelowTheFirstLevelHasNoContour) {
  wire.PlotContour(Sampler(Peak(14.0, 7), 7));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(wire.Contours().closed[static_cast<std::size_t>(k)], 0);
  EXPECT_TRUE(std::all_of(surface.begin(), surface.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(WireFrameTest, APeakCutByTheBorderStartsOpenContoursThere) {
  // The peak's centre on the top row: every level crosses the border.
  Frame f(64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double r2 = (x - 32.0) * (x - 32.0) + y * y;
      f.rows[static_cast<std::size_t>(y)][x] = static_cast<short>(100.0 * std::exp(-r2 / 128.0) * 128);
    }
  wire.PlotContour(Sampler(f, 7));
  EXPECT_EQ(wire.Contours().open[0], 1);
  EXPECT_EQ(wire.Contours().closed[0], 0);
  EXPECT_EQ(wire.Contours().open[5], 1);  // level 95
  EXPECT_EQ(wire.Contours().open[6], 0);  // level 111 is above the peak
}

TEST_F(WireFrameTest, ASegmentLeavingTheShownRangeIsSplitWithinItsEnds) {
  // The shown range is base .. 251; 252 and 253 lie above it in two colours.
  std::fill(surface.begin(), surface.end(), 0);
  wire.base = 0;
  wire.scale = 0;
  wire.HiddenLine(10, 5, 20, 5, 252, 253, 0);  // the fresh horizon hides row 0 only
  for (int x = 0; x < kW; ++x) {
    const unsigned char b = surface[static_cast<std::size_t>(5 * kW + x)];
    if (x < 10 || x > 20) {
      EXPECT_EQ(b, 0) << x;  // nothing past the segment's ends
    }
  }
  // A segment from inside to above the range: the ramp up to the top of the
  // range, then the colours of the values above it.
  std::fill(surface.begin(), surface.end(), 0);
  wire.HiddenLine(0, 9, 200, 9, 200, 300, 0);
  const unsigned char* row = &surface[static_cast<std::size_t>(9 * kW)];
  EXPECT_GE(row[1], 200);
  EXPECT_GE(row[100], 245);
  EXPECT_LE(row[100], 251);
  EXPECT_EQ(row[105], 252);
  EXPECT_EQ(row[150], 300 & 0xFF);
}

}  // namespace
