// Known beams for the tests and benchmarks of the caustic fit: hyperbolas of
// the width along the beam axis, and the positions a standard measurement
// takes on them.
//
//   for (double z : testing_m2::IsoPositions(testing_m2::kBeamX, 12))
//     widths.push_back(testing_m2::kBeamX.At(z));
#pragma once

#include <cmath>
#include <vector>

namespace testing_m2 {

// w(z) = sqrt(W0^2 + T^2 (z - z0)^2), millimetres and radians.
struct Hyperbola {
  double w0, theta, z0;
  double At(double z) const { return std::sqrt(w0 * w0 + theta * theta * (z - z0) * (z - z0)); }
};

// 1064 nm, 0.5 mm waist, 4 mrad, at 300 mm: Rayleigh length 125 mm.
inline constexpr double kLambdaNm = 1064.0;
inline constexpr Hyperbola kBeamX{0.5, 0.004, 300.0};
inline constexpr Hyperbola kBeamY{0.4, 0.006, 310.0};

// The M2 of a hyperbola at a wavelength in nanometres.
inline double M2Of(const Hyperbola& h, double lambda_nm) {
  return 3.141592653589793 * h.w0 * h.theta / (4.0 * lambda_nm * 1e-6);
}

// Positions (mm) as a standard measurement takes them: half within one
// Rayleigh length of the waist, half beyond two.
inline std::vector<double> IsoPositions(const Hyperbola& h, int count) {
  const double zr = h.w0 / h.theta;
  const int inside = count / 2, outside = count - inside;
  std::vector<double> z;
  for (int i = 0; i < inside; ++i) z.push_back(h.z0 - zr + 2.0 * zr * (i + 0.5) / inside);
  // Beyond two Rayleigh lengths, on both sides, out to three.
  for (int i = 0; i < outside; ++i) {
    const double reach = 2.0 * zr + zr * (i / 2 + 0.5) / ((outside + 1) / 2);
    z.push_back(i % 2 == 0 ? h.z0 + reach : h.z0 - reach);
  }
  return z;
}

}  // namespace testing_m2
