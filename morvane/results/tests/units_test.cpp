/*
 * Checks the unit names and the energy density factor of the TUnits object that the configuration
 * gets from the registered maker. The name tests walk tables of indices, including ones outside
 * the range, which must answer "err" and not fail. The factor tests write an energy calibration
 * straight into the configuration and read the result through the same object.
 */
#include "morvane/results/units.h"

#include <gtest/gtest.h>

#include "morvane/results/tests/results_fixture.h"

namespace {

class UnitsTest : public results_test::ResultsTest {
 protected:
  TUnits& units() { return *dynamic_cast<TUnits*>(config_->GetUnits()); }

  // An energy calibration as a loaded configuration holds it (the setter
  // keeps it off).
  void Calibrate(double beam, double frame, double pixel, int pixelUnits) {
    config_->Computations.EnergyOfBeam = beam;
    config_->Computations.EnergyOfFrame = frame;
    config_->Camera.PixelHScale = pixel;
    config_->Camera.PixelVScale = pixel;
    config_->Camera.PixelUnits = pixelUnits;
  }
};

TEST_F(UnitsTest, TheMakerGivesTheConfigurationATUnitsWithTheProgramsNames) {
  ASSERT_NE(dynamic_cast<TUnits*>(config_->GetUnits()), nullptr);
  // One index is put to both tables, which differ in length: 8 still names an energy unit but is
  // past the last pixel unit, 7.
  const struct {
    int index;
    const char* energy;
    const char* pixel;
  } kCases[] = {
      {0, "J", "PX"},     {1, "mJ", "um"},    {4, "pJ", "m "},  // the metre keeps its trailing blank
      {7, "uw", "mrad"},  {8, "nw", "err"},                     // past the pixel units
      {10, "fL", "err"},  {11, "err", "err"}, {15, "err", "err"}, {16, "err", "err"},  // outside the table
      {-1, "err", "err"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    EXPECT_STREQ(units().GetEnergyUnits(c.index), c.energy);
    EXPECT_STREQ(units().GetPixelUnits(c.index), c.pixel);
  }
  EXPECT_EQ(units().GetNumPixelUnits(), 8);
}

// The area follows the pixel unit's family, not the unit itself, so millimetres (2) give cm\xB2.
// One bad index turns the whole name into "err".
TEST_F(UnitsTest, DensityNamesJoinTheEnergyUnitAndTheAreaOfThePixelUnit) {
  const struct {
    int energy, pixel;
    const char* text;
  } kCases[] = {
      {1, 2, "mJ/cm\xB2"}, {0, 0, "J/PX\xB2"},  {10, 6, "fL/in\xB2"},
      {2, 7, "uJ/cm\xB2"},                                      // mrad shares the centimetre block
      {5, 4, "w/m\xB2"},   {3, 5, "nJ/in\xB2"}, {0, 8, "err"},  // no pixel unit 8
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(units().GetDensityUnits(c.energy, c.pixel), c.text);
  }
}

// The calibration gives 2 / 4 = 0.5 over a pixel of 10 * 10 = 100 square units, or 0.005, which is
// then scaled by area: 1e8 um\xB2 to the cm\xB2 gives 5e5, and 1e6 square mils to the square inch
// gives 5e3.
TEST_F(UnitsTest, EnergyDensityFactorFollowsThePixelUnit) {
  const struct {
    int pixelUnits;
    double factor;
  } kCases[] = {
      {1, 5e5},    // 0.5 / 100 per um², in cm²
      {3, 0.005},  // cm stays
      {2, 0.5},    // mm to cm
      {6, 5e3},    // mils
      {7, 5e3},    // mrad takes the mils factor
      {0, 0.005},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pixelUnits);
    Calibrate(2.0, 4.0, 10.0, c.pixelUnits);
    double factor = 0.0;
    EXPECT_TRUE(units().GetEnergyDensity(factor));
    EXPECT_DOUBLE_EQ(factor, c.factor);
  }
}

TEST_F(UnitsTest, WithoutACalibrationTheFactorIsOneAndFalse) {
  for (const auto& energies : {std::pair{0.0, 4.0}, std::pair{2.0, 0.0}}) {
    Calibrate(energies.first, energies.second, 10.0, 1);
    // Starts at 7 so the test can tell that the call really wrote the 1.
    double factor = 7.0;
    EXPECT_FALSE(units().GetEnergyDensity(factor));
    EXPECT_EQ(factor, 1.0);
  }
}

}  // namespace
