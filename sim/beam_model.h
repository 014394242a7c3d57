// The laser beam of the bench: an elliptical Gaussian whose two axes each
// follow the propagation law of a real beam,
//
//   w(z) = w0 · sqrt(1 + ((z − z0) / zR)²),   zR = π · w0² / (M² · λ),
//
// w being the 1/e² radius (the second-moment "4 Sigma" width is 2w). Its
// energy stays the same at every z, so the peak rises as the beam narrows.
#pragma once

#include "sim/bench_settings.h"

namespace sim {

// Rayleigh range of one axis, millimetres.
double RayleighRangeMm(const BeamAxisSettings& axis, double wavelength_nm);
// 1/e² radius of one axis at table position z, micrometres.
double RadiusAtUm(const BeamAxisSettings& axis, double wavelength_nm, double z_mm);

// The spot on the sensor at one table position, in sensor pixels.
struct Spot {
  double centre_x = 0.0;
  double centre_y = 0.0;
  double radius_x = 1.0;  // 1/e² radius along the beam's first axis, pixels
  double radius_y = 1.0;
  double rotation_deg = 0.0;
  double peak = 0.0;  // counts at the centre for the whole exposure, gain 1, no filter (0: no beam)
};
Spot SpotAt(const BeamSettings& beam, double pixel_pitch_um, double z_mm);

}  // namespace sim
