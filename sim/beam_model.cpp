/*
 * Works out the elliptical spot that the beam leaves on the sensor at a table position. SpotAt
 * takes each axis's radius from RadiusAtUm, turns it into pixels and only then derives the peak,
 * which is therefore counts per pixel.
 */
#include "sim/beam_model.h"

#include <cmath>
#include <numbers>

namespace sim {

double RayleighRangeMm(const BeamAxisSettings& axis, double wavelength_nm) {
  // Both lengths go to millimetres first: a 100 µm waist at 1000 nm with M² 1 gives π · 0.01 /
  // 0.001, about 31.4 mm.
  const double w0_mm = axis.waist_um * 1e-3;
  const double lambda_mm = wavelength_nm * 1e-6;
  return std::numbers::pi * w0_mm * w0_mm / (axis.m2 * lambda_mm);
}

double RadiusAtUm(const BeamAxisSettings& axis, double wavelength_nm, double z_mm) {
  const double t = (z_mm - axis.waist_position_mm) / RayleighRangeMm(axis, wavelength_nm);
  return axis.waist_um * std::sqrt(1.0 + t * t);
}

Spot SpotAt(const BeamSettings& beam, double pixel_pitch_um, double z_mm) {
  Spot spot;
  spot.centre_x = beam.centre_x;
  spot.centre_y = beam.centre_y;
  spot.radius_x = RadiusAtUm(beam.x, beam.wavelength_nm, z_mm) / pixel_pitch_um;
  spot.radius_y = RadiusAtUm(beam.y, beam.wavelength_nm, z_mm) / pixel_pitch_um;
  spot.rotation_deg = beam.rotation_deg;
  // The integral of exp(-2(u²/a² + v²/b²)) over the plane is π·a·b/2.
  spot.peak = 2.0 * beam.power / (std::numbers::pi * spot.radius_x * spot.radius_y);
  return spot;
}

}  // namespace sim
