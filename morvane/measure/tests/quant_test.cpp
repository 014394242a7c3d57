// Totals, peak, clip level and centroid from the level table.
#include "morvane/measure/quant.h"

#include <gtest/gtest.h>

#include "testing/morvane/beam_frames.h"

namespace {

using testing_kit::MeasureBasics;
using testing_kit::Shape;
using testing_kit::TestFrame;
using testing_kit::Work;

ComputationsStruct Comp(int method = 0, double clip_high = 90.0, bool tophat = false) {
  ComputationsStruct c = morvane::DefaultComputationsStruct();
  c.BeamWidthMethod = method;
  c.ClipHigh = clip_high;
  c.Tophat = tophat;
  return c;
}

TEST(Quant, AllZeroFrame) {
  TestFrame f(64, 48);
  Work w;
  const auto m = MeasureBasics(f, Comp(), w);
  const auto& q = m.results.Quant;
  EXPECT_EQ(+q.FrameTotal, 0.0);
  EXPECT_EQ(+q.ApertureTotal, 0.0);
  EXPECT_EQ(+m.marks.Peak, 0);
  EXPECT_EQ(+m.marks.Clip, 1);  // the peak level + 1: nothing selected
  EXPECT_EQ(+q.Centroid.x, 0.0);
  EXPECT_EQ(+q.Centroid.y, 0.0);
  EXPECT_EQ(+q.ApertureFrac, 1.0);
  EXPECT_EQ(+q.BeamWidth.x, 0.0);
  EXPECT_EQ(+q.Diameter, 0.0);
}

// A peak pixel of 100 at (10, 10), four of 60 around (20, 20), ten of 5 along
// row 30: energy 100 + 240 + 50 = 390 counts.
TestFrame Steps() {
  TestFrame f(40, 40, 0);
  f.SetCounts(10, 10, 100);
  f.SetCounts(19, 20, 60);
  f.SetCounts(21, 20, 60);
  f.SetCounts(20, 19, 60);
  f.SetCounts(20, 21, 60);
  for (int x = 0; x < 10; ++x) f.SetCounts(x, 30, 5);
  return f;
}

TEST(Quant, ClipLevelAndCentroidPixels) {
  const struct {
    const char* what;
    ComputationsStruct comp;
    int clip;
    double cx, cy;
  } kCases[] = {
      // 86.5 % of 390 = 337.35: the peak (100) and the 60s (340) are taken.
      {"4 sigma", Comp(0), 60, (100 * 10 + 240 * 20) / 340.0, (100 * 10 + 240 * 20) / 340.0},
      // The top hat on: from trunc(0.8 * 100 + 1) = 81 up, the peak alone.
      {"4 sigma with top hat", Comp(0, 90, true), 81, 10, 10},
      {"knife edge with top hat", Comp(2, 90, true), 81, 10, 10},
      // Percent of energy, 20 %: 78 counts, the peak alone.
      {"percent of energy", Comp(3, 20), 100, 10, 10},
      // Percent of energy, 100 %: reached with the 5s, every lit pixel.
      {"all the energy", Comp(3, 100), 5, (1000 + 4800 + 5 * 45) / 390.0, (1000 + 4800 + 50 * 30) / 390.0},
      // Percent of peak, 50 %: trunc(100 * 0.5 + 1) = 51.
      {"percent of peak", Comp(4, 50), 51, (100 * 10 + 240 * 20) / 340.0, (100 * 10 + 240 * 20) / 340.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Work w;
    const auto m = MeasureBasics(Steps(), c.comp, w);
    EXPECT_EQ(+m.marks.Peak, 100);
    EXPECT_EQ(+m.marks.Clip, c.clip);
    EXPECT_DOUBLE_EQ(+m.results.Quant.Centroid.x, c.cx);
    EXPECT_DOUBLE_EQ(+m.results.Quant.Centroid.y, c.cy);
    EXPECT_EQ(+m.results.Quant.ApertureTotal, 390.0);
  }
}

TEST(Quant, PercentOfPeakClipFromThePeakLevel) {
  const struct {
    int peak;
    double clip_high;
    int clip;
  } kCases[] = {
      {200, 50, 101},
      {100, 29, 30},    // 100 x 29 x 0.01 is 29 (100 x 0.29 would be 28.99...)
      {3000, 29, 871},  // the same at a real peak level
      {1000, 13.5, 136},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.peak << " at " << c.clip_high << " %");
    TestFrame f(10, 10, 0);
    f.SetCounts(4, 4, c.peak);
    Work w;
    EXPECT_EQ(MeasureBasics(f, Comp(4, c.clip_high), w).marks.Clip, c.clip);
  }
}

TEST(Quant, ApertureFraction) {
  TestFrame f = Steps();
  f.FillRect(30, 0, 10, 5, 1);  // 50 counts outside the circle below
  Work w;
  const ApertureStruct circle = Shape(1, 15, 20, 30, 0);
  const auto drawn = MeasureBasics(f, Comp(), w, &circle);
  EXPECT_EQ(+drawn.results.Quant.FrameTotal, 440.0);
  EXPECT_EQ(+drawn.results.Quant.ApertureTotal, 370.0);  // row 30 keeps x >= 4 at radius 15
  EXPECT_DOUBLE_EQ(+drawn.results.Quant.ApertureFrac, 370.0 / 440.0);

  // Without a shape: the fraction held by the pixels above the clip level.
  // 86.5 % of 440 = 380.6 is reached at level 5, so the 1s are left out.
  const auto whole = MeasureBasics(f, Comp(), w);
  EXPECT_EQ(+whole.results.Quant.ApertureTotal, 440.0);
  EXPECT_EQ(+whole.marks.Clip, 5);
  EXPECT_DOUBLE_EQ(+whole.results.Quant.ApertureFrac, 390.0 / 440.0);
  EXPECT_EQ(+whole.results.Tophat.Whole.EffectiveArea, 15.0);
}

TEST(Quant, FixedPointScaleAndPositions) {
  TestFrame f(30, 20, 5);
  f.SetCounts(7, 3, 300);
  f.SetCounts(8, 3, 100);
  Work w;
  auto m = MeasureBasics(f, Comp(), w);
  const auto& q = m.results.Quant;
  EXPECT_EQ(+m.marks.Peak, 300 << 5);
  EXPECT_EQ(+q.Peak, 300.0);
  EXPECT_EQ(+q.Valley, 0.0);
  EXPECT_EQ(+q.PeakLoc.x, 7.0);
  EXPECT_EQ(+q.PeakLoc.y, 3.0);
  EXPECT_EQ(+q.ApertureTotal, 400.0);
  EXPECT_EQ(+q.FrameTotal, 400.0);

  // Quant rebuilds the record: earlier widths and wheel positions are gone.
  m.results.Quant.BeamWidth = TDblPoint(3, 4);
  m.results.Quant.WheelA = 9;
  POINT peak{7, 3}, valley{0, 0};
  morvane::Quant(f.view(), 0, peak, valley, w.sums.data(), Comp(), 0, 1234, m.results, m.marks);
  EXPECT_EQ(+m.results.Quant.BeamWidth.x, 0.0);
  EXPECT_EQ(+m.results.Quant.WheelA, 0);
  EXPECT_EQ(+m.results.Quant.ZLocation, 1234.0);
}

}  // namespace
