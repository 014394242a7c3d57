// The M2 results of a fit: the lens transformation to the laser's own beam
// against the thin-lens propagation of a Gaussian beam, the laser location,
// astigmatism, asymmetry, units, and the guarded figures.
#include "morvane/caustic/m2_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "morvane/caustic/caustic_fit.h"
#include "morvane/caustic/tests/caustic_fixture.h"
#include "morvane/caustic/tests/results_check.h"

namespace {

using testing_m2::Hyperbola;
using testing_m2::TestRun;

constexpr double kPi = 3.141592653589793;

double RelativeError(double value, double expected) { return std::fabs(value - expected) / std::fabs(expected); }

M2Struct Settings(double focal_mm) {
  M2Struct m2{};
  m2.WaveLength = 1064.0;
  m2.StepsMM = 50;
  m2.FocalLength = static_cast<std::int32_t>(focal_mm * 50);
  return m2;
}

// A laser waist `w` (full width, mm) with full divergence `theta` at distance
// `s` in front of a lens of focal length f, and the beam behind the lens: the
// waist image by the propagation of a Gaussian beam through a thin lens.
struct Laser {
  double w, theta, s;
  Hyperbola Behind(double f) const {
    const double zr = w / theta, d = s - f, D = d * d + zr * zr;
    const double w2 = w * f / std::sqrt(D);
    return Hyperbola{w2, w * theta / w2, f + f * f * d / D};
  }
};

// The fit of the beam behind the lens gives back the laser: waist, divergence,
// distance in front of the lens, Rayleigh length, M2 and beam parameter
// product.
TEST(M2Results, TheLensTransformationGivesTheLaserBack) {
  const double f = 200.0;
  const Laser x{1.2, 0.0016, 900.0}, y{0.9, 0.0030, 1400.0};
  TestRun run;
  run.m2 = Settings(f);
  run.m2.FittedDivergence = 1;
  const Hyperbola bx = x.Behind(f), by = y.Behind(f);
  run.AddOnCaustic(testing_m2::IsoPositions(bx, 12), bx, by);
  run.AddOnCaustic(testing_m2::IsoPositions(by, 12), bx, by);
  morvane::CausticFit fit;
  M2ResultsStruct r{};
  morvane::CausticRun fit_run = run.Run();
  ASSERT_TRUE(fit.M2Process(fit_run, run.count(), false, r));

  const double lambda = 1064e-6;
  for (int axis = 0; axis < 2; ++axis) {
    SCOPED_TRACE(axis == 0 ? "x" : "y");
    const Laser& l = axis == 0 ? x : y;
    const double m2 = kPi * l.w * l.theta / (4 * lambda);
    const TDblPoint waist = r.Laser.WaistWidth, divergence = r.Laser.Divergence, location = r.Laser.WaistLocation,
                    rayleigh = r.Laser.Rayleigh, m2s = r.Laser.M2, bpp = r.Laser.BPP;
    const auto pick = [axis](const TDblPoint& p) { return axis == 0 ? p.x : p.y; };
    EXPECT_LT(RelativeError(pick(waist), 1000.0 * l.w), 1e-6);           // um
    EXPECT_LT(RelativeError(pick(divergence), 1000.0 * l.theta), 1e-6);  // mrad
    EXPECT_LT(RelativeError(pick(location), l.s), 1e-6);                 // mm in front of the lens
    EXPECT_LT(RelativeError(pick(rayleigh), l.w / l.theta), 1e-6);       // mm
    EXPECT_LT(RelativeError(pick(m2s), m2), 1e-6);
    EXPECT_LT(RelativeError(pick(bpp), l.w * l.theta / 4.0), 1e-6);  // mm x rad
  }
  // Astigmatism of the laser: waists 500 mm apart over the mean Rayleigh length.
  EXPECT_LT(RelativeError(r.Laser.Astigmatism, 500.0 / (0.5 * (x.w / x.theta + y.w / y.theta))), 1e-6);
  EXPECT_LT(RelativeError(r.Laser.Asymmetry, 1.2 / 0.9), 1e-6);
  testing_m2::ExpectFinite(r);
}

// With the laser's location on the bench set, its waist is placed on the bench:
// LaserLocation - distance in front of the lens - ZLens / StepsMM.
TEST(M2Results, TheLaserLocationPutsTheWaistOnTheBench) {
  const double k[4] = {0.0, 0.2, 0.002, 210.0};
  M2Struct m2 = Settings(200.0);
  M2ResultsStruct in_front{}, on_bench{};
  morvane::FillM2Results(k, k, 10, m2, {0.005, 0.005}, std::nullopt, in_front);
  m2.LaserLocation = 2000.0;
  m2.ZLens = 150 * 50;
  morvane::FillM2Results(k, k, 10, m2, {0.005, 0.005}, std::nullopt, on_bench);
  const double distance = in_front.Laser.WaistLocation.x;
  EXPECT_DOUBLE_EQ(double(on_bench.Laser.WaistLocation.x), 2000.0 - distance - 150.0);
  EXPECT_DOUBLE_EQ(double(on_bench.Laser.WaistLocation.y), 2000.0 - distance - 150.0);
}

TEST(M2Results, AstigmatismAndAsymmetry) {
  const M2Struct m2 = Settings(200.0);
  // Waists 0.4 mm apart, Rayleigh lengths of 2 mm: astigmatism 0.2.
  {
    const double kx[4] = {0.0, 0.2, 0.1, 100.0}, ky[4] = {0.0, 0.2, 0.1, 100.4};
    M2ResultsStruct r{};
    morvane::FillM2Results(kx, ky, 10, m2, {0.005, 0.005}, std::nullopt, r);
    EXPECT_NEAR(r.Artificial.Astigmatism, 0.2, 1e-12);
  }
  // Laser waist x = 2 y, then y = 2 x: asymmetry 2 both times.
  const struct { double x_waist, y_waist; } kCases[] = {{0.4, 0.2}, {0.2, 0.4}};
  for (const auto& c : kCases) {
    const double kx[4] = {0.0, c.x_waist, 0.002, 200.0}, ky[4] = {0.0, c.y_waist, 0.002, 200.0};
    M2ResultsStruct r{};
    // The same focal-plane width on both axes: the laser waist follows W0.
    morvane::FillM2Results(kx, ky, 10, m2, {0.005, 0.005}, TDblPoint(0.5, 0.5), r);
    EXPECT_NEAR(r.Laser.Asymmetry, 2.0, 1e-12);
    EXPECT_NEAR(r.Artificial.Asymmetry, 2.0, 1e-12);
  }
}

// Widths turn into micrometres only where the pixel scale is positive;
// divergences always into milliradians.
TEST(M2Results, UnitsFollowThePixelScale) {
  const double k[4] = {0.0, 0.2, 0.002, 210.0};
  const M2Struct m2 = Settings(200.0);
  M2ResultsStruct scaled{}, unscaled{};
  morvane::FillM2Results(k, k, 10, m2, {0.005, 0.005}, std::nullopt, scaled);
  morvane::FillM2Results(k, k, 10, m2, {0.0, -1.0}, std::nullopt, unscaled);
  EXPECT_DOUBLE_EQ(double(scaled.Artificial.WaistWidth.x), 200.0);
  EXPECT_DOUBLE_EQ(double(unscaled.Artificial.WaistWidth.x), 0.2);
  EXPECT_DOUBLE_EQ(double(unscaled.Artificial.FocalBeamWidth.y), scaled.Artificial.FocalBeamWidth.y / 1000.0);
  EXPECT_DOUBLE_EQ(double(unscaled.Laser.WaistWidth.x), scaled.Laser.WaistWidth.x / 1000.0);
  EXPECT_DOUBLE_EQ(double(unscaled.Artificial.Divergence.x), 2.0);
  EXPECT_DOUBLE_EQ(double(unscaled.Laser.Divergence.y), scaled.Laser.Divergence.y);
}

// Only the squares of W0 and the divergence are fitted: signs do not matter.
TEST(M2Results, NegativeParametersGiveTheSameResults) {
  const double positive[4] = {0.0, 0.2, 0.002, 210.0}, negative[4] = {0.0, -0.2, -0.002, 210.0};
  const M2Struct m2 = Settings(200.0);
  M2ResultsStruct a{}, b{};
  morvane::FillM2Results(positive, positive, 10, m2, {0.005, 0.005}, std::nullopt, a);
  morvane::FillM2Results(negative, positive, 10, m2, {0.005, 0.005}, std::nullopt, b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_GT(double(b.Laser.M2.x), 0.0);
}

// A record full of a marker value shows which fields a fill writes.
M2ResultsStruct Marked() {
  M2ResultsStruct r;
  std::memset(&r, 0, sizeof r);
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&r);
  const double marker = 7.0;
  // Every double field of the record lies at these offsets.
  const std::size_t kDoubles[] = {4,   12,  20,  28,  36,  44,  52,  60,  69,  77,  85,  93,  101, 109, 117, 125, 133,
                                  141, 149, 157, 165, 173, 181, 189, 197, 205, 213, 221, 229, 237, 245, 253, 261, 269};
  for (std::size_t offset : kDoubles) std::memcpy(bytes + offset, &marker, sizeof marker);
  return r;
}

// Where a figure cannot be formed it keeps its previous value: a zero
// divergence, wavelength or focal length. The fit never writes Artificial.M2
// and Artificial.BPP.
TEST(M2Results, GuardedFiguresKeepTheirPreviousValues) {
  const double fitted[4] = {0.0, 0.2, 0.002, 210.0};
  {
    SCOPED_TRACE("zero divergence");
    const double flat[4] = {0.0, 0.2, 0.0, 210.0};
    M2ResultsStruct r = Marked();
    morvane::FillM2Results(flat, fitted, 10, Settings(200.0), {0.005, 0.005}, std::nullopt, r);
    EXPECT_EQ(double(r.Artificial.Rayleigh.x), 0.0);
    EXPECT_EQ(double(r.Laser.M2.x), 0.0);
    EXPECT_EQ(double(r.Laser.WaistWidth.x), 0.0);  // 4 lambda M2 / (pi x divergence) with M2 0
    EXPECT_EQ(double(r.Artificial.M2.x), 7.0);
    EXPECT_EQ(double(r.Artificial.BPP.y), 7.0);
    testing_m2::ExpectFinite(r);
  }
  {
    SCOPED_TRACE("zero wavelength");
    M2Struct m2 = Settings(200.0);
    m2.WaveLength = 0.0;
    M2ResultsStruct r = Marked();
    morvane::FillM2Results(fitted, fitted, 10, m2, {0.005, 0.005}, std::nullopt, r);
    EXPECT_EQ(double(r.Laser.M2.x), 7.0);
    EXPECT_EQ(double(r.Laser.BPP.y), 7.0);
    EXPECT_EQ(double(r.Laser.WaistWidth.x), 7.0);
    EXPECT_EQ(double(r.Laser.Rayleigh.y), 7.0);
    EXPECT_EQ(double(r.Laser.Asymmetry), 7.0);
    EXPECT_DOUBLE_EQ(double(r.Artificial.WaistWidth.x), 200.0);
    testing_m2::ExpectFinite(r);
  }
  {
    SCOPED_TRACE("zero focal length");
    M2ResultsStruct r = Marked();
    morvane::FillM2Results(fitted, fitted, 10, Settings(0.0), {0.005, 0.005}, std::nullopt, r);
    EXPECT_EQ(double(r.Laser.Divergence.x), 7.0);
    EXPECT_EQ(double(r.Laser.WaistWidth.y), 7.0);
    EXPECT_EQ(double(r.Laser.Rayleigh.x), 7.0);
    EXPECT_EQ(double(r.Laser.Astigmatism), 7.0);
    EXPECT_EQ(double(r.Laser.WaistLocation.x), 0.0);  // f^2 d / D + f at f = 0
    EXPECT_GT(double(r.Laser.M2.x), 0.0);
  }
}

// A kept laser figure is not scaled again: refits without a focal length leave
// the laser's divergence and waist of the last good fit as they were.
TEST(M2Results, KeptFiguresAreNotRescaledByLaterFits) {
  const double k[4] = {0.0, 0.2, 0.002, 210.0};
  M2ResultsStruct r{};
  morvane::FillM2Results(k, k, 10, Settings(200.0), {0.005, 0.005}, std::nullopt, r);
  const M2ResultsStruct::LaserPropertyStruct good = r.Laser;
  for (int refit = 0; refit < 3; ++refit) {
    morvane::FillM2Results(k, k, 10, Settings(0.0), {0.005, 0.005}, std::nullopt, r);
  }
  EXPECT_EQ(double(r.Laser.Divergence.x), double(good.Divergence.x));
  EXPECT_EQ(double(r.Laser.WaistWidth.y), double(good.WaistWidth.y));
  EXPECT_EQ(double(r.Laser.Rayleigh.x), double(good.Rayleigh.x));
}

}  // namespace
