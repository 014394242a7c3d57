// Gaussian fits of exact and noisy synthetic beams.
#include "morvane/measure/gauss_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/morvane/beam_frames.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::MeasureBasics;
using testing_kit::Shape;
using testing_kit::TestFrame;
using testing_kit::Work;

// Measures the first stages with the defaults (4-sigma widths, image axes),
// then fits.
ResultsStruct Fit(const TestFrame& f, int method, Work& w) {
  auto m = MeasureBasics(f, morvane::DefaultComputationsStruct(), w);
  morvane::GaussFit(f.view(), w.yxx.data(), method, m.results);
  return m.results;
}

TEST(GaussFit, ExactBeamWholeAndProfiles) {
  TestFrame f(200, 160, 3);
  f.AddGaussian(GaussianBeam{100, 80, 20, 20, 0, 1000});
  Work w;
  const ResultsStruct whole = Fit(f, 0, w);
  const auto& g = whole.Gauss.Whole;
  EXPECT_NEAR(+g.Centroid.x, 100.0, 0.01);
  EXPECT_NEAR(+g.Centroid.y, 80.0, 0.01);
  EXPECT_NEAR(+g.Width.x, 40.0, 0.2);
  EXPECT_NEAR(+g.Width.y, 40.0, 0.2);
  EXPECT_NEAR(+g.Height, 1000.0, 5.0);
  EXPECT_GT(+g.Correlation, 0.99);
  EXPECT_LT(+g.Deviation, 1.0);

  const ResultsStruct profiles = Fit(f, 1, w);
  const auto& major = profiles.Gauss.Major;
  const auto& minor = profiles.Gauss.Minor;
  EXPECT_NEAR(+major.Centroid.x, 100.0, 0.01);
  EXPECT_NEAR(+major.Width.x, 40.0, 0.2);
  EXPECT_EQ(+major.Centroid.y, 0.0);
  EXPECT_EQ(+major.Width.y, 0.0);
  EXPECT_NEAR(+minor.Centroid.y, 80.0, 0.01);
  EXPECT_NEAR(+minor.Width.y, 40.0, 0.2);
  EXPECT_NEAR(+major.Height, 1000.0, 5.0);
  EXPECT_GT(+major.Correlation, 0.99);
  EXPECT_EQ(+profiles.Gauss.Whole.Height, 0.0);
}

// Property: the whole-beam fit recovers height, centre and widths of
// axis-aligned Gaussians. Exact beams (rounded to whole counts): height within
// 0.5 %, centre within 0.02 pixel, widths within 0.5 %. With photon noise
// (sqrt(v) counts per pixel, 2 % at the peak): height within 2 %, centre
// within 0.1 pixel, widths within 2 %.
TEST(GaussFit, RecoversSyntheticBeams) {
  const GaussianBeam kBeams[] = {
      {160.0, 120.0, 20, 20, 0, 2000},
      {171.37, 113.81, 25, 25, 0, 3000},
      {150.6, 130.2, 40, 16, 0, 2500},
      {140.2, 110.9, 14, 30, 0, 1500},
  };
  for (const auto& b : kBeams) {
    for (bool noisy : {false, true}) {
      SCOPED_TRACE(testing::Message() << "beam at (" << b.cx << ", " << b.cy << ") radii " << b.wa << " x " << b.wb
                                      << (noisy ? " with noise" : ""));
      TestFrame f(320, 240, 3);
      f.AddGaussian(b);
      if (noisy) f.AddShotNoise(11);
      Work w;
      const auto g = Fit(f, 0, w).Gauss.Whole;
      const double size_tol = noisy ? 0.02 : 0.005;
      const double centre_tol = noisy ? 0.1 : 0.02;
      EXPECT_NEAR(+g.Height, b.height, size_tol * b.height);
      EXPECT_NEAR(+g.Centroid.x, b.cx, centre_tol);
      EXPECT_NEAR(+g.Centroid.y, b.cy, centre_tol);
      EXPECT_NEAR(+g.Width.x, 2 * b.wa, size_tol * 2 * b.wa);
      EXPECT_NEAR(+g.Width.y, 2 * b.wb, size_tol * 2 * b.wb);
    }
  }
}

// Property: the profile fits recover a rotated beam's axes when the angle is
// known (whole degrees).
TEST(GaussFit, ProfilesAlongARotatedBeam) {
  for (double rotation : {-30.0, 25.0, 60.0}) {
    SCOPED_TRACE(rotation);
    TestFrame f(320, 240, 3);
    f.AddGaussian(GaussianBeam{160, 120, 40, 18, rotation, 2000});
    Work w;
    auto m = MeasureBasics(f, morvane::DefaultComputationsStruct(), w);
    m.results.Ellip.Rotation = rotation;
    morvane::GaussFit(f.view(), w.yxx.data(), 1, m.results);
    const auto& g = m.results.Gauss;
    // List 1 follows the axis nearer to the image x axis.
    const bool major_first = std::fabs(rotation) < 45.0;
    EXPECT_NEAR(+g.Major.Width.x, major_first ? 80.0 : 36.0, 0.01 * (major_first ? 80.0 : 36.0));
    EXPECT_NEAR(+g.Minor.Width.y, major_first ? 36.0 : 80.0, 0.01 * (major_first ? 36.0 : 80.0));
    EXPECT_NEAR(+g.Major.Height, 2000.0, 20.0);
    EXPECT_NEAR(+g.Minor.Height, 2000.0, 20.0);
  }
}

TEST(GaussFit, DimBeamIsNotFitted) {
  TestFrame f(100, 80, 3);
  f.AddGaussian(GaussianBeam{50, 40, 10, 10, 0, 10});  // every pixel 10 or below
  Work w;
  for (int method : {0, 1}) {
    const ResultsStruct r = Fit(f, method, w);
    EXPECT_EQ(+r.Gauss.Whole.Height, 0.0);
    EXPECT_EQ(+r.Gauss.Major.Height, 0.0);
    EXPECT_EQ(+r.Gauss.Minor.Height, 0.0);
  }
}

TEST(GaussFit, HeightAboveETo12IsRejected) {
  // ln v = 13 - 2 ((x + 60)^2 / 900 + (y - 40)^2 / 400): the peak lies left of
  // the frame, above e^12, while the pixels stay below 32767 counts.
  TestFrame f(40, 80, 0);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x)
      f.SetCounts(x, y,
                  static_cast<int>(
                      std::lround(std::exp(13 - 2 * ((x + 60.0) * (x + 60.0) / 900 + (y - 40.0) * (y - 40.0) / 400)))));
  Work w;
  w.SetAperture(f.view());
  ResultsStruct r{};
  r.Quant.Centroid = TDblPoint(10, 40);
  r.Quant.BeamWidth = TDblPoint(20, 40);
  morvane::GaussFit(f.view(), w.yxx.data(), 0, r);
  EXPECT_EQ(+r.Gauss.Whole.Height, 0.0);
  EXPECT_EQ(+r.Gauss.Whole.Correlation, 0.0);
}

// v = 1000 G(y) (1 + ((x - 50) / 20)^2): along x a dip, along y a peak.
TestFrame DipAlongX(bool swap) {
  TestFrame f(100, 100, 3);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const double a = swap ? y : x, b = swap ? x : y;
      const double v = 1000 * std::exp(-2 * (b - 50) * (b - 50) / 400) * (1 + (a - 50) * (a - 50) / 400);
      f.SetCounts(x, y, static_cast<int>(std::lround(std::min(v, 4000.0))));
    }
  }
  return f;
}

TEST(GaussFit, ProfileThatIsNotAPeakIsSkipped) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "dip along y" : "dip along x");
    TestFrame f = DipAlongX(swap);
    Work w;
    const ApertureStruct box = Shape(4, 50, 50, 60, 60);
    w.SetAperture(f.view(), &box);
    ResultsStruct r{};
    r.Quant.Centroid = TDblPoint(50, 50);
    morvane::GaussFit(f.view(), w.yxx.data(), 1, r);
    // Profile 1 runs along x, profile 2 along y.
    const double skipped = swap ? r.Gauss.Minor.Height : r.Gauss.Major.Height;
    const double fitted = swap ? r.Gauss.Major.Height : r.Gauss.Minor.Height;
    const double width = swap ? r.Gauss.Major.Width.x : r.Gauss.Minor.Width.y;
    EXPECT_EQ(skipped, 0.0);
    EXPECT_NEAR(fitted, 1000.0, 10.0);
    EXPECT_NEAR(width, 40.0, 0.5);
  }
}

TEST(GaussFit, DeviationNeedsMoreThanTwoComparedPixels) {
  TestFrame f(100, 80, 3);
  f.AddGaussian(GaussianBeam{50, 40, 10, 10, 0, 1000});
  Work w;
  const ApertureStruct two = Shape(4, 50.5, 40, 1.5, 0.5);  // pixels (50, 40) and (51, 40)
  w.SetAperture(f.view(), &two);
  ASSERT_EQ(morvane::SpanView(w.yxx.data()).count(), 1);
  ResultsStruct r{};
  r.Quant.Centroid = TDblPoint(50, 40);
  r.Quant.BeamWidth = TDblPoint(20, 20);
  morvane::GaussFit(f.view(), w.yxx.data(), 0, r);
  EXPECT_NEAR(+r.Gauss.Whole.Height, 1000.0, 5.0);
  EXPECT_EQ(+r.Gauss.Whole.Deviation, 0.0);  // left as preset
  EXPECT_NEAR(+r.Gauss.Whole.Correlation, 1.0, 0.01);
}

}  // namespace
