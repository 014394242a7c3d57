// Percent widths: pixels at or above the clip level along two lines.
#include "morvane/measure/percent_width.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/morvane/beam_frames.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::Shape;
using testing_kit::TestFrame;
using testing_kit::Work;

ResultsStruct Widths(const TestFrame& f, Work& w, double cx, double cy, int clip, bool beam, double rotation) {
  ResultsStruct r{};
  r.Quant.Centroid = TDblPoint(cx, cy);
  r.Ellip.Rotation = rotation;
  morvane::PeakEnergy(f.view(), 0, w.yxx.data(), clip, beam, r);
  return r;
}

// A 7 x 3 block at 100 counts with its centre pixel at (13, 10).
TestFrame Block() {
  TestFrame f(40, 30, 0);
  f.FillRect(10, 9, 7, 3, 100);
  return f;
}

TEST(PeakEnergy, CountsWholePixelsInImageAxes) {
  TestFrame f = Block();
  Work w;
  w.SetAperture(f.view());
  const ResultsStruct r = Widths(f, w, 13.2, 9.8, 51, false, 0);
  EXPECT_EQ(+r.Quant.BeamWidth.x, 7.0);
  EXPECT_EQ(+r.Quant.BeamWidth.y, 3.0);
  EXPECT_EQ(+r.Quant.Diameter, 5.0);
}

TEST(PeakEnergy, BeamAxesComeLargerFirst) {
  TestFrame f(40, 30, 0);
  f.FillRect(12, 5, 3, 9, 100);  // 3 wide, 9 tall
  Work w;
  w.SetAperture(f.view());
  const ResultsStruct image = Widths(f, w, 13, 9, 51, false, 0);
  EXPECT_EQ(+image.Quant.BeamWidth.x, 3.0);
  EXPECT_EQ(+image.Quant.BeamWidth.y, 9.0);
  // At 0 and at +-90 degrees the lines are the row and the column.
  for (double rotation : {0.0, 90.0, -90.0}) {
    SCOPED_TRACE(rotation);
    const ResultsStruct beam = Widths(f, w, 13, 9, 51, true, rotation);
    EXPECT_NEAR(+beam.Quant.BeamWidth.x, 9.0, 1e-6);
    EXPECT_NEAR(+beam.Quant.BeamWidth.y, 3.0, 1e-6);
  }
}

TEST(PeakEnergy, OutsideTheApertureCountsNothing) {
  TestFrame f = Block();
  Work w;
  const ApertureStruct away = Shape(4, 30, 20, 8, 8);  // holds none of the block
  w.SetAperture(f.view(), &away);
  for (bool beam : {false, true}) {
    const ResultsStruct r = Widths(f, w, 13, 10, 51, beam, 20);
    EXPECT_EQ(+r.Quant.BeamWidth.x, 0.0);
    EXPECT_EQ(+r.Quant.BeamWidth.y, 0.0);
  }
}

// Property: at the 1/e^2 level (13.5 % of the peak) the widths of a Gaussian
// along its axes are its 1/e^2 diameters, to within a pixel step along the
// line (about 2 %), at any angle.
TEST(PeakEnergy, GaussianDiametersAtAnyAngle) {
  for (double rotation : {0.0, 20.0, 45.0, -35.0, 60.0, -80.0, 89.0, 90.0}) {
    SCOPED_TRACE(rotation);
    TestFrame f(400, 400, 0);
    f.AddGaussian(GaussianBeam{200.3, 199.6, 60, 30, rotation, 10000});
    Work w;
    w.SetAperture(f.view());
    const ResultsStruct r = Widths(f, w, 200.3, 199.6, 1353, true, rotation);
    EXPECT_NEAR(+r.Quant.BeamWidth.x, 120.0, 3.0);
    EXPECT_NEAR(+r.Quant.BeamWidth.y, 60.0, 2.0);
  }
}

}  // namespace
