// Start values of the caustic fit: the hyperbola w(z) = sqrt(W0^2 + T^2 (z - z0)^2)
// squared is the parabola w^2 = c1 + c2 z + c3 z^2, which a linear least-squares
// fit finds without a guess.
//
// Arrays are indexed from 1: widths[1..n], z[1..n]; the parameters a[1..3] are
// W0 (waist width), T (full divergence, width growth per unit of z) and z0
// (waist position), in the units of the widths and positions.
#pragma once

#include "numeric/caustic.h"

namespace morvane {

// Start values a[1..3] from points 1..n (numeric::quick_fit): T = sqrt(|c3|);
// z0 = -c2 / (2 c3), or 0 when c3 is 0; W0 = sqrt(c1 - c3 z0^2) when that is
// positive, otherwise 1.0.
void quick_fit(const double* widths, const double* z, int n, double* a);

}  // namespace morvane
