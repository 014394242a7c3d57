// The angle of the beam's major axis.
#include "morvane/measure/ellipse.h"

#include <gtest/gtest.h>

#include "testing/morvane/beam_frames.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::MeasureBasics;
using testing_kit::TestFrame;
using testing_kit::Work;

ComputationsStruct WithEllip() {
  ComputationsStruct c = morvane::DefaultComputationsStruct();
  c.Ellip = true;
  return c;
}

TEST(Ellip, SymmetricBeamsGiveExactlyZeroOrNinety) {
  const struct {
    const char* what;
    double wa, wb, rotation;
    double expected;
  } kCases[] = {
      {"round", 20, 20, 0, 0.0}, {"wide", 30, 12, 0, 0.0}, {"tall", 30, 12, 90, 90.0},  // the vertical extent dominates
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestFrame f(200, 160);
    // Centred on a pixel, so the pixels are symmetric about both axes.
    f.AddGaussian(GaussianBeam{100, 80, c.wa, c.wb, c.rotation});
    Work w;
    EXPECT_EQ(MeasureBasics(f, WithEllip(), w).results.Ellip.Rotation, c.expected);
  }
}

TEST(Ellip, RotatedBeamGivesItsAngle) {
  for (double rotation : {30.0, -30.0, 60.0, -75.0, 10.0}) {
    SCOPED_TRACE(rotation);
    TestFrame f(240, 200);
    f.AddGaussian(GaussianBeam{120.3, 99.6, 40, 15, rotation});
    Work w;
    EXPECT_NEAR(MeasureBasics(f, WithEllip(), w).results.Ellip.Rotation, rotation, 0.5);
  }
}

TEST(EllipseRotation, FromMoments) {
  EXPECT_DOUBLE_EQ(morvane::EllipseRotation(10, 0, 10), 0.0);
  EXPECT_DOUBLE_EQ(morvane::EllipseRotation(5, 0.0005, 10), 90.0);
  // Major axis along (1, -1) in frame coordinates: 45 degrees on the screen.
  EXPECT_NEAR(morvane::EllipseRotation(10, -8, 10), 45.0, 1e-5);
  EXPECT_NEAR(morvane::EllipseRotation(10, 8, 10), -45.0, 1e-5);
}

}  // namespace
