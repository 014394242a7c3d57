/*
 * Checks the sums of the first-moment and azimuth passes over a span region. One test compares
 * them with plain double sums for a bright, tilted beam under an elliptical region. The other uses
 * a 6 by 4 frame, small enough to add up by hand, for ties and narrowed spans. The reference
 * centroid is handed to AzimuthPass, so both sides take their second moments about the same point.
 */
#include "components/display/results/moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "components/display/results/regions.h"

namespace components::display {
namespace {

// A bright 14-bit beam (counts x 128 up to 2,097,024) on a frame 2,048 wide:
// pixel x column passes 2^31 over most of the frame.
struct BrightFrame {
  // The initializer of pixels reads width and height, so both must stay declared before it.
  int width = 2048, height;
  std::vector<std::int32_t> pixels;
  explicit BrightFrame(int h) : height(h), pixels(static_cast<std::size_t>(width) * h) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const double dx = (x - 1300.4) / 500, dy = (y - 0.6 * height) / 300;
        // The cross term tilts the beam, which keeps the xy moment away from zero; the test
        // divides by it.
        const double v = 16383 * std::exp(-(dx * dx + dy * dy - 0.8 * dx * dy)) + ((x * 7 + y * 13) % 5);
        pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::int32_t>(v) * 128;
      }
    }
  }
  PixelFrame view() const { return {pixels.data(), width, height}; }
  double at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

TEST(MomentsTest, BrightWideFramesAgreeWithADoubleReference) {
  const BrightFrame f(96);
  static int spans[kSpanRows][2];
  ApertureStruct ellipse;
  ellipse.CenterXLoc = 1100;
  ellipse.CenterYLoc = 50;
  ellipse.Major = 1900;
  ellipse.Minor = 120;
  ellipse.Rotation = 0.02;
  GetEllipseRegion(ellipse, spans, f.width, f.height);

  // The naive reference: every sum in double, pixel by pixel, two passes.
  double s = 0, sx = 0, sy = 0, all = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      all += f.at(x, y);
      if (x < spans[y][0] || x > spans[y][1]) continue;
      s += f.at(x, y);
      sx += f.at(x, y) * x;
      sy += f.at(x, y) * y;
    }
  }
  const double cx = sx / s, cy = sy / s;
  double xx = 0, yy = 0, xy = 0, axx = 0, ayy = 0, axy = 0;
  // 1,000,000 is 7,812.5 x 128, so no pixel equals the threshold and rounding cannot move one
  // across it.
  const std::int32_t threshold = 1000000;
  for (int y = 0; y < f.height; ++y) {
    for (int x = spans[y][0]; x <= spans[y][1]; ++x) {
      const double p = f.at(x, y), dx = x - cx, dy = y - cy;
      xx += p * dx * dx;
      yy += p * dy * dy;
      xy += p * dx * dy;
      if (p > threshold) {
        axx += p * dx * dx;
        ayy += p * dy * dy;
        axy += p * dx * dy;
      }
    }
  }

  const FirstMomentSums m = FirstMomentPass(f.view(), spans);
  // Whole-number pixels with totals far below 2^53 add up exactly in double, in any order.
  EXPECT_DOUBLE_EQ(m.inside, s);
  EXPECT_DOUBLE_EQ(m.outside + m.inside, all);
  EXPECT_NEAR(m.sum_x / m.inside, cx, 1e-9);
  EXPECT_NEAR(m.sum_y / m.inside, cy, 1e-9);
  // Near column 1300 the product is about 2,097,024 x 1300, or 2.7e9.
  EXPECT_GT(static_cast<double>(m.peak) * m.peak_x, 2147483647.0);  // products beyond 32 bits

  const AzimuthSums a = AzimuthPass(f.view(), spans, cx, cy, threshold);
  EXPECT_NEAR(a.all.xx / xx, 1, 1e-12);
  EXPECT_NEAR(a.all.yy / yy, 1, 1e-12);
  // The xy terms have both signs and partly cancel, hence the looser bound.
  EXPECT_NEAR(a.all.xy / xy, 1, 1e-9);
  EXPECT_NEAR(a.above.xx / axx, 1, 1e-12);
  EXPECT_NEAR(a.above.yy / ayy, 1, 1e-12);
  EXPECT_NEAR(a.above.xy / axy, 1, 1e-9);
}

TEST(MomentsTest, PeakAndValleyTiesGoToTheFirstPixel) {
  std::vector<std::int32_t> pixels(6 * 4, 5);
  pixels[1 * 6 + 4] = 9;  // (4, 1)
  pixels[2 * 6 + 1] = 9;  // (1, 2): later in row order
  // The later -3 has the smaller column, so a scan column by column would pick the wrong one.
  pixels[0 * 6 + 5] = -3;
  pixels[3 * 6 + 0] = -3;
  static int spans[kSpanRows][2];
  WholeFrameSpans(spans, 6, 4);
  const FirstMomentSums m = FirstMomentPass({pixels.data(), 6, 4}, spans);
  EXPECT_EQ(m.peak, 9);
  EXPECT_EQ(m.peak_x, 4);
  EXPECT_EQ(m.peak_y, 1);
  EXPECT_EQ(m.valley, -3);
  EXPECT_EQ(m.valley_x, 5);
  EXPECT_EQ(m.valley_y, 0);
  // Outside the spans pixels count only in the frame's total.
  spans[1][0] = 5;
  spans[2][1] = 0;
  const FirstMomentSums cut = FirstMomentPass({pixels.data(), 6, 4}, spans);
  // Row 1 keeps only column 5 and row 2 only column 0, so both 9s drop out.
  EXPECT_EQ(cut.peak, 5);
  EXPECT_EQ(cut.peak_x, 0);
  EXPECT_EQ(cut.peak_y, 0);
  // 58 outside and 54 inside make the whole frame's 112.
  EXPECT_EQ(cut.outside + cut.inside, m.inside);
}

}  // namespace
}  // namespace components::display
