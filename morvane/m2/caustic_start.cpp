/*
 * Turns the coefficients of a linear solve into starting values: completing the square of c1 + c2
 * z + c3 z^2 gives the slope, the waist position and the waist.
 */
#include "morvane/m2/caustic_start.h"

#include <cmath>

#include "morvane/m2/gaussj2.h"

namespace morvane {

void quick_fit(const double* widths, const double* z, int n, double* a) {
  double A[4][4] = {};
  double B[4][2] = {};
  build_matrix_vector(A, B, widths, z, n);
  gaussj2(A, 3, B, 1);
  const double c1 = B[1][1], c2 = B[2][1], c3 = B[3][1];
  a[2] = std::sqrt(std::fabs(c3));
  a[3] = c3 != 0.0 ? -c2 / (2.0 * c3) : 0.0;
  const double radicand = c1 - c3 * a[3] * a[3];
  // A radicand that is not positive has no real root, so 1.0 stands in.
  a[1] = radicand > 0.0 ? std::sqrt(radicand) : 1.0;
}

}  // namespace morvane
