// Knife-edge widths in image and beam axes.
#include "morvane/knife_edge.h"

#include <gtest/gtest.h>

#include "testing/morvane/beam_frames.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::MeasureBasics;
using testing_kit::TestFrame;
using testing_kit::Work;

ComputationsStruct Comp(double low, double high, double multiplier, bool ellip = false) {
  ComputationsStruct c = morvane::DefaultComputationsStruct();
  c.BeamWidthMethod = 1;
  c.ClipLow = low;
  c.ClipHigh = high;
  c.Multiplier = multiplier;
  c.Ellip = ellip;
  return c;
}

// Runs the knife edge after the first stages (with the given rotation in beam
// axes) and returns the results.
ResultsStruct KnifeAfterBasics(const TestFrame& f, const ComputationsStruct& comp, Work& w,
                               double rotation = 0.0) {
  ComputationsStruct basics = comp;
  basics.Ellip = false;
  auto m = MeasureBasics(f, basics, w);
  m.results.Ellip.Rotation = rotation;
  morvane::KnifeEdge(f.view(), 0, w.frame_sums(), comp, m.results);
  return m.results;
}

TEST(KnifeCrossings, InterpolatesInsideTheSliceThatReachesEachLevel) {
  const std::int32_t slices[] = {0, 10, 20, 40, 20, 10, 0};  // total 100
  const struct {
    double low, high;
    bool reached;
    double p1, p2;
  } kCases[] = {
      {10, 90, true, 2.0, 5.0},     // exactly at the end of slices 1 and 4
      {20, 80, true, 2.5, 4.5},     // inside slices
      {35, 40, true, 3.125, 3.25},  // both in one slice
      {150, 160, false, 0, 0},      // low never reached
      {10, 150, false, 0, 0},       // high never reached
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.low << "/" << c.high);
    double p1 = -1, p2 = -1;
    ASSERT_EQ(morvane::KnifeCrossings(slices, 7, c.low, c.high, p1, p2), c.reached);
    if (!c.reached) continue;
    EXPECT_DOUBLE_EQ(p1, c.p1);
    EXPECT_DOUBLE_EQ(p2, c.p2);
  }
}

TEST(KnifeEdge, UniformSquareOfSideForty) {
  TestFrame f(120, 100);
  f.FillRect(30, 20, 40, 40, 50);
  Work w;
  const ResultsStruct r = KnifeAfterBasics(f, Comp(10, 90, 1.561), w);
  // x1 = 30 + 4, x2 = 30 + 36: 32 * 1.561.
  EXPECT_NEAR(+r.Quant.BeamWidth.x, 49.952, 1e-9);
  EXPECT_NEAR(+r.Quant.BeamWidth.y, 49.952, 1e-9);
  EXPECT_NEAR(+r.Quant.Diameter, 49.952, 1e-9);
}

TEST(KnifeEdge, NothingToMeasureGivesZero) {
  const struct {
    const char* what;
    double low, high;
    int counts;
  } kCases[] = {
      {"aperture total 0", 10, 90, 0},
      // Clip percentages above 100 are never reached: no read past the last
      // column of a full-width frame.
      {"low clip above 100", 150, 190, 50},
      {"high clip above 100", 10, 150, 50},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestFrame f(2048, 40);
    f.FillRect(2000, 10, 40, 20, c.counts);
    for (bool ellip : {false, true}) {
      Work w;
      const ResultsStruct r = KnifeAfterBasics(f, Comp(c.low, c.high, 1.561, ellip), w);
      EXPECT_EQ(+r.Quant.BeamWidth.x, 0.0);
      EXPECT_EQ(+r.Quant.BeamWidth.y, 0.0);
      EXPECT_EQ(+r.Quant.Diameter, 0.0);
    }
  }
}

TEST(KnifeEdge, BeamAxesAtRotationZeroAreImageAxesReordered) {
  TestFrame f(200, 160);
  f.AddGaussian(GaussianBeam{90.3, 80.6, 12, 30, 0});  // wider across x than along it: tall
  Work w;
  const ResultsStruct image = KnifeAfterBasics(f, Comp(10, 90, 1.561, false), w);
  const ResultsStruct beam = KnifeAfterBasics(f, Comp(10, 90, 1.561, true), w, 0.0);
  ASSERT_LT(+image.Quant.BeamWidth.x, +image.Quant.BeamWidth.y);
  EXPECT_DOUBLE_EQ(+beam.Quant.BeamWidth.x, +image.Quant.BeamWidth.y);
  EXPECT_DOUBLE_EQ(+beam.Quant.BeamWidth.y, +image.Quant.BeamWidth.x);
  EXPECT_DOUBLE_EQ(+beam.Quant.Diameter, +image.Quant.Diameter);
}

// Property: for a Gaussian the 10/90 knife-edge width times 1.561 agrees with
// the 4-sigma width within 2 %, along the image axes and along the beam's own
// axes at its angle.
TEST(KnifeEdge, NinetyTenWidthOfAGaussianIsItsFourSigmaWidth) {
  const GaussianBeam kBeams[] = {
      {320.0, 240.0, 20, 20, 0},  {301.3, 250.8, 40, 15, 0},   {280.7, 230.1, 12, 35, 0},
      {300.4, 240.2, 45, 18, 30}, {330.6, 250.3, 40, 14, -55}, {310.2, 220.9, 35, 20, 80},
  };
  for (const auto& b : kBeams) {
    const bool beam_axes = b.rotation != 0.0;
    SCOPED_TRACE(testing::Message() << "radii " << b.wa << " x " << b.wb << " at " << b.rotation);
    TestFrame f(640, 480);
    f.AddGaussian(b);
    Work w;
    ComputationsStruct sigma = morvane::DefaultComputationsStruct();
    sigma.Ellip = beam_axes;
    auto four_sigma = MeasureBasics(f, sigma, w);
    four_sigma.results.Ellip.Rotation = b.rotation;  // the true angle, whole degrees
    morvane::D4sigma(f.view(), 0, w.frame_sums(), beam_axes, four_sigma.results);
    const TDblPoint d4 = four_sigma.results.Quant.BeamWidth;
    const ResultsStruct knife = KnifeAfterBasics(f, Comp(10, 90, 1.561, beam_axes), w, b.rotation);
    // Beam axes come larger first; D4sigma keeps the major axis first.
    const double kx = beam_axes ? std::max(d4.x, d4.y) : d4.x;
    const double ky = beam_axes ? std::min(d4.x, d4.y) : d4.y;
    EXPECT_NEAR(+knife.Quant.BeamWidth.x, kx, 0.02 * kx);
    EXPECT_NEAR(+knife.Quant.BeamWidth.y, ky, 0.02 * ky);
  }
}

}  // namespace
