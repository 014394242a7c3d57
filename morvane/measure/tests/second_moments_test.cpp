// Second-moment ("4 Sigma") widths: analytic Gaussians and a naive reference.
#include "morvane/measure/second_moments.h"

#include <gtest/gtest.h>

#include <cmath>

#include "morvane/measure/raster_moments.h"
#include "testing/morvane/beam_frames.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::MeasureBasics;
using testing_kit::Shape;
using testing_kit::TestFrame;
using testing_kit::Work;

ComputationsStruct Comp(bool ellip) {
  ComputationsStruct c = morvane::DefaultComputationsStruct();
  c.Ellip = ellip;
  return c;
}

// Naive two-pass reference in doubles over the spans: widths about (cx, cy),
// along the image axes or at `degrees` (the beam axes).
TDblPoint NaiveWidths(const TestFrame& f, const morvane::Span* spans, double cx, double cy, bool beam, double degrees) {
  const morvane::SpanView view(spans);
  const double theta = -degrees * 3.141592653589793 / 180.0;
  const double t = std::tan(theta), c = 1 / std::sqrt(1 + t * t), s = t * c;
  double e = 0, s1 = 0, s2 = 0;
  for (int y = 0; y < f.rows(); ++y) {
    for (int x = 0; x < f.cols(); ++x) {
      if (!view.Contains(x, y)) continue;
      const double v = f.raw(x, y), X = x - cx, Y = y - cy;
      const double u = beam ? X * c + Y * s : X, w = beam ? Y * c - X * s : Y;
      e += v;
      s1 += u * u * v;
      s2 += w * w * v;
    }
  }
  return TDblPoint(4 * std::sqrt(s1 / e), 4 * std::sqrt(s2 / e));
}

// Property: Gaussians of known 1/e^2 radii give 4-sigma widths within 1 % of
// twice the radii (rotated beams: of the widths projected on the image axes)
// and centroids within 0.05 pixel.
TEST(D4sigma, GaussianBeamsGiveTwiceTheirRadii) {
  const GaussianBeam kBeams[] = {
      {320.0, 240.0, 20, 20, 0},    // round, centred
      {201.37, 133.81, 15, 15, 0},  // round, off a pixel centre
      {300.5, 250.25, 40, 16, 0},   // elliptical
      {287.6, 231.2, 45, 18, 30},   // rotated
      {350.2, 260.7, 36, 12, -55},  // rotated the other way, steeper
      {90.4, 70.9, 10, 6, 17},      // small, near a corner
      {520.3, 400.6, 25, 25, 0},    // off-centre
  };
  for (const auto& b : kBeams) {
    for (bool beam_axes : {false, true}) {
      SCOPED_TRACE(testing::Message() << "beam at (" << b.cx << ", " << b.cy << ") radii " << b.wa << " x " << b.wb
                                      << " at " << b.rotation << (beam_axes ? ", beam axes" : ""));
      TestFrame f(640, 480);
      f.AddGaussian(b);
      Work w;
      const auto m = MeasureBasics(f, Comp(beam_axes), w);
      const auto& q = m.results.Quant;
      EXPECT_NEAR(+q.Centroid.x, b.cx, 0.05);
      EXPECT_NEAR(+q.Centroid.y, b.cy, 0.05);
      double ex = 2 * b.wa, ey = 2 * b.wb;
      if (!beam_axes) {
        const double th = b.rotation * M_PI / 180;
        ex = 2 * std::sqrt(std::pow(b.wa * std::cos(th), 2) + std::pow(b.wb * std::sin(th), 2));
        ey = 2 * std::sqrt(std::pow(b.wa * std::sin(th), 2) + std::pow(b.wb * std::cos(th), 2));
      }
      EXPECT_NEAR(+q.BeamWidth.x, ex, 0.01 * ex);
      EXPECT_NEAR(+q.BeamWidth.y, ey, 0.01 * ey);
      EXPECT_DOUBLE_EQ(+q.Diameter, (q.BeamWidth.x + q.BeamWidth.y) / 2);
    }
  }
}

// Both ways of summing (the row and column sums with no level shift, and the
// moments pass otherwise) agree with the naive reference to rounding.
TEST(D4sigma, MatchesNaiveReferenceInEveryPath) {
  TestFrame f(300, 200);
  f.AddGaussian(GaussianBeam{140.3, 90.8, 30, 14, 25}, 3.0);
  const ApertureStruct ellipse = Shape(3, 150.2, 95.7, 140, 90, 20);
  const struct {
    const char* what;
    bool beam_axes;
    int shift;
    double rotation;
  } kCases[] = {
      {"image axes, row and column sums", false, 0, 0},
      {"image axes, moments pass (level shift)", false, 2, 0},
      {"beam axes", true, 0, 25.9},  // truncated to 25 degrees
      {"beam axes upright", true, 0, 90},
      {"beam axes, negative angle", true, 0, -61.2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Work w;
    w.SetAperture(f.view(), &ellipse);
    POINT peak, valley;
    morvane::Histograms(f.view(), w.sums.data(), *w.lanes, c.shift, w.columns.data(), w.rows.data(), peak, valley,
                        w.yxx.data());
    ResultsStruct r{};
    r.Quant.Centroid = TDblPoint(141.17, 89.42);
    double raw_total = 0;
    const morvane::SpanView view(w.yxx.data());
    for (int y = 0; y < f.rows(); ++y)
      for (int x = 0; x < f.cols(); ++x)
        if (view.Contains(x, y)) raw_total += f.raw(x, y);
    r.Quant.ApertureTotal = raw_total / 8;  // counts: raw / 2^3
    r.Ellip.Rotation = c.rotation;
    morvane::D4sigma(f.view(), c.shift, w.frame_sums(), c.beam_axes, r);
    const TDblPoint e = NaiveWidths(f, w.yxx.data(), 141.17, 89.42, c.beam_axes, std::trunc(c.rotation));
    EXPECT_NEAR(+r.Quant.BeamWidth.x, e.x, 1e-9 * e.x);
    EXPECT_NEAR(+r.Quant.BeamWidth.y, e.y, 1e-9 * e.y);
  }
}

TEST(D4sigma, NoEnergyOrNoSpreadGivesZero) {
  TestFrame f(50, 40);
  f.SetCounts(10, 10, 100);  // a single pixel: no spread
  Work w;
  const auto m = MeasureBasics(f, Comp(false), w);
  EXPECT_EQ(+m.results.Quant.BeamWidth.x, 0.0);
  EXPECT_EQ(+m.results.Quant.BeamWidth.y, 0.0);
  EXPECT_EQ(+m.results.Quant.Diameter, 0.0);

  ResultsStruct r{};
  r.Quant.BeamWidth = TDblPoint(5, 5);
  morvane::D4sigma(f.view(), 0, w.frame_sums(), false, r);  // aperture total 0
  EXPECT_EQ(+r.Quant.BeamWidth.x, 0.0);
}

TEST(RasterMoments, CentralMomentsOfALargeFrameAboutAFarCentroid) {
  // A bright 3 x 3 block far from pixel (0, 0): moments about a nearby origin
  // keep the small central moments exact.
  TestFrame f(2048, 2048, 0);
  for (int y = 2000; y < 2003; ++y)
    for (int x = 1990; x < 1993; ++x) f.SetRaw(x, y, 30000);
  morvane::SpanTable all;
  morvane::WholeFrameSpans(2048, 2048, all.data());
  const int ox = morvane::NearbyOrigin(1991.0, 2048), oy = morvane::NearbyOrigin(2001.0, 2048);
  const auto c = morvane::Centre(morvane::ValueMoments(f.view(), all.data(), ox, oy), ox, oy, 1991.0, 2001.0);
  EXPECT_EQ(c.mu20, 6.0 * 30000);
  EXPECT_EQ(c.mu02, 6.0 * 30000);
  EXPECT_EQ(c.mu11, 0.0);
}

}  // namespace
