// Real-time divergence and M2 of one frame against the last fit, and what they
// read when they cannot be formed.
#include "morvane/caustic/real_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "morvane/caustic/tests/results_check.h"

namespace {

M2Struct Settings(std::int32_t focal_steps) {
  M2Struct m2{};
  m2.StepsMM = 50;
  m2.FocalLength = focal_steps;
  return m2;
}

ResultsStruct::QuantStruct Widths(double x, double y) {
  ResultsStruct::QuantStruct quant{};
  quant.BeamWidth = TDblPoint(x, y);
  return quant;
}

// The last fit: M2 2 and 3, laser divergences 1.5 and 2 mrad; a marker in the
// field the real-time figures never touch.
M2ResultsStruct LastFit() {
  M2ResultsStruct r{};
  r.Laser.M2 = TDblPoint(2.0, 3.0);
  r.Laser.Divergence = TDblPoint(1.5, 2.0);
  r.Artificial.Asymmetry = 7.0;
  return r;
}

TEST(M2RealTime, ScalesTheFittedM2ByTheDivergenceRatio) {
  M2ResultsStruct r = LastFit();
  const M2ResultsStruct before = r;
  // 100 and 120 pixels of 5 um at 300 mm: 0.5 mm and 0.6 mm, 1.667 and 2 mrad.
  morvane::M2RealTime(Widths(100.0, 120.0), Settings(15000), {0.005, 0.005}, r);
  const double dx = 1000.0 * 0.5 / 300.0, dy = 1000.0 * 0.6 / 300.0;
  EXPECT_DOUBLE_EQ(double(r.DivergenceRealTime.x), dx);
  EXPECT_DOUBLE_EQ(double(r.DivergenceRealTime.y), dy);
  EXPECT_DOUBLE_EQ(double(r.M2RealTime.x), 2.0 * dx * dx / (1.5 * 1.5));
  EXPECT_DOUBLE_EQ(double(r.M2RealTime.y), 3.0 * dy * dy / (2.0 * 2.0));
  // Nothing else changes.
  EXPECT_EQ(std::memcmp(&r, &before, offsetof(M2ResultsStruct, DivergenceRealTime)), 0);
}

// 0 marks a figure that cannot be formed; nothing becomes NaN or infinite.
TEST(M2RealTime, FiguresThatCannotBeFormedAreZero) {
  const struct {
    const char* what;
    std::int32_t focal_steps;
    bool fitted;  // a complete fit before
    double width_x;
    double divergence_x, m2_x;  // expected
  } kCases[] = {
      {"no focal length", 0, true, 100.0, 0.0, 0.0},
      {"no fit yet", 15000, false, 100.0, 1000.0 * 0.5 / 300.0, 0.0},
      {"an overflowing width", 15000, true, 1e308, 0.0, 0.0},
      {"a width that is not a number", 15000, true, NAN, 0.0, 0.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    M2ResultsStruct r = c.fitted ? LastFit() : M2ResultsStruct{};
    morvane::M2RealTime(Widths(c.width_x, 120.0), Settings(c.focal_steps), {0.005, 0.005}, r);
    EXPECT_DOUBLE_EQ(double(r.DivergenceRealTime.x), c.divergence_x);
    EXPECT_DOUBLE_EQ(double(r.M2RealTime.x), c.m2_x);
    testing_m2::ExpectFinite(r);
  }
}

}  // namespace
