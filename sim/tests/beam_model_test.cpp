/*
 * Checks the beam model against closed-form Gaussian optics: the radius along the axis at the
 * waist, one Rayleigh range away and far out, and the power contained in a spot.
 */
#include "sim/beam_model.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

TEST(BeamModel, EachAxisFollowsThePropagationLaw) {
  const sim::BeamAxisSettings axis{1.5, 200.0, 50.0};
  const double wavelength = 1064.0;
  // zR = π w0² / (M² λ) = π (0.2 mm)² / (1.5 × 1.064e-3 mm)
  const double zr = sim::RayleighRangeMm(axis, wavelength);
  EXPECT_NEAR(zr, std::numbers::pi * 0.04 / (1.5 * 1.064e-3), 1e-9);
  EXPECT_DOUBLE_EQ(sim::RadiusAtUm(axis, wavelength, 50.0), 200.0);
  EXPECT_NEAR(sim::RadiusAtUm(axis, wavelength, 50.0 + zr), 200.0 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(sim::RadiusAtUm(axis, wavelength, 50.0 - zr), 200.0 * std::sqrt(2.0), 1e-9);
  // Far from the waist the radius grows by the divergence M² λ / (π w0).
  const double far = sim::RadiusAtUm(axis, wavelength, 50.0 + 100 * zr);
  // Position is in mm and radius in um, hence the 1e3. At 100 zR the true radius exceeds the
  // straight-line one by only 1 part in 20000, well inside the tolerance.
  EXPECT_NEAR(far / (100 * zr * 1e3), 1.5 * 1.064e-3 / (std::numbers::pi * 0.2), 1e-6);
}

TEST(BeamModel, TheSpotKeepsItsEnergyAsItNarrows) {
  sim::BeamSettings beam;
  beam.x = {1.2, 150.0, 0.0};
  beam.y = {1.0, 100.0, 10.0};
  beam.power = 1e6;
  for (double z : {-200.0, 0.0, 10.0, 300.0}) {
    const sim::Spot spot = sim::SpotAt(beam, 10.0, z);
    EXPECT_NEAR(spot.radius_x, sim::RadiusAtUm(beam.x, beam.wavelength_nm, z) / 10.0, 1e-12);
    // A Gaussian with 1/e² radii holds peak × π × rx × ry / 2.
    EXPECT_NEAR(spot.peak * std::numbers::pi * spot.radius_x * spot.radius_y / 2.0, beam.power, 1e-6);
  }
}

}  // namespace
