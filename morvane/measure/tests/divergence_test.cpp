// Divergence from the beam widths.
#include "morvane/measure/divergence.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CameraStruct Camera(double h, double v, int units) {
  CameraStruct c{};
  c.PixelHScale = h;
  c.PixelVScale = v;
  c.PixelUnits = units;
  return c;
}

// Method 0 works from the focal length and method 1, the far field, from the separation, both in
// metres. The reference diameters are in the camera's pixel unit and stay 0 unless given.
ComputationsStruct Comp(int method, double focal, double separation, double xref = 0, double yref = 0) {
  ComputationsStruct c{};
  c.DivergenceMethod = method;
  c.FocalLength = focal;
  c.Separation = separation;
  c.XReferenceDiameter = xref;
  c.YReferenceDiameter = yref;
  return c;
}

// Widths are in pixels and the rotation in degrees; Divergence starts at 0.
ResultsStruct Beam(double wx, double wy, double rotation = 0) {
  ResultsStruct r{};
  r.Quant.BeamWidth = TDblPoint(wx, wy);
  r.Ellip.Rotation = rotation;
  return r;
}

TEST(MetresToPixelUnits, UnitTable) {
  const struct {
    int units;
    double factor;
  } kCases[] = {
      {0, 1e6}, {1, 1e6}, {7, 1e6}, {2, 1e3}, {3, 100}, {4, 1}, {5, 39.369923740457715}, {6, 39369.923740457714},
      {8, 0},   {-1, 0}};
  // Compared exactly, so a factor must match to the last bit. Codes outside the table give 0.
  for (const auto& c : kCases) EXPECT_EQ(morvane::MetresToPixelUnits(c.units), c.factor) << c.units;
}

TEST(Diverg, FocalLength) {
  ResultsStruct r = Beam(100, 50);
  // 5 um pixels binned by 2: 10 um; f = 0.5 m = 5e5 um.
  morvane::Diverg(Camera(5, 5, 1), 1, Comp(0, 0.5, 0), r);
  // 1000 um over 5e5 um is 0.002, so about 2 mrad. The unary plus passes the macro a copy of the
  // field, not a reference to it.
  EXPECT_DOUBLE_EQ(+r.Divergence.x, std::atan(100 * 10 / 5e5) * 1000);
  EXPECT_DOUBLE_EQ(+r.Divergence.y, std::atan(50 * 10 / 5e5) * 1000);
}

TEST(Diverg, FarField) {
  ResultsStruct r = Beam(100, 50);
  // Square pixels at rotation 0: each width uses its own pitch alone.
  morvane::Diverg(Camera(5, 5, 1), 0, Comp(1, 0, 2.0, 100, 40), r);
  // Half the growth in width over the distance gives the half angle, and 2000 doubles it and turns
  // it into mrad: 200 um over 2e6 um gives about 0.2 mrad.
  EXPECT_DOUBLE_EQ(+r.Divergence.x, std::atan((500 - 100) * 0.5 / 2e6) * 2000);
  EXPECT_DOUBLE_EQ(+r.Divergence.y, std::atan((250 - 40) * 0.5 / 2e6) * 2000);

  // At 90 degrees the major axis is vertical: its width takes the vertical pitch.
  r = Beam(100, 50, 90);
  morvane::Diverg(Camera(4, 8, 1), 0, Comp(1, 0, 2.0), r);
  // 100 pixels at the vertical pitch of 8 make 800 um; the minor width takes the 4, making 200.
  EXPECT_NEAR(+r.Divergence.x, std::atan(800 * 0.5 / 2e6) * 2000, 1e-9);
  EXPECT_NEAR(+r.Divergence.y, std::atan(200 * 0.5 / 2e6) * 2000, 1e-9);
}

TEST(Diverg, CannotBeComputed) {
  const struct {
    const char* what;
    // The input that the chosen method does not use is valid here, so it must not rescue the
    // result.
    ComputationsStruct comp;
    int units;
  } kCases[] = {
      {"focal length 0", Comp(0, 0, 1), 1},
      {"focal length, unknown unit", Comp(0, 0.5, 1), 9},
      {"far field, separation 0", Comp(1, 0.5, 0), 1},
      {"far field, negative separation", Comp(1, 0.5, -1), 1},
      // atan(x / 0) would give +-3141.6 mrad.
      {"far field, unknown unit", Comp(1, 0.5, 1), 9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A fresh beam for each case, so a -1 can only come from this call.
    ResultsStruct r = Beam(100, 50);
    morvane::Diverg(Camera(5, 5, c.units), 0, c.comp, r);
    EXPECT_EQ(+r.Divergence.x, -1.0);
    EXPECT_EQ(+r.Divergence.y, -1.0);
  }
}

}  // namespace
