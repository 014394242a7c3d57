// Start values of the caustic fit: the basis, the normal equations, and the
// start values with their fall-backs.
#include "morvane/m2/caustic_start.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CausticStart, Basis) {
  const struct {
    int i;
    double phi;
  } kCases[] = {{1, 1.0}, {2, 3.0}, {3, 9.0}, {0, 1.0}, {4, 1.0}};
  for (const auto& c : kCases) EXPECT_EQ(morvane::phi(c.i, 3.0), c.phi) << c.i;
}

// z = 1, 2, 3 with w = z: sums of z^k and of z^k w^2 by hand.
TEST(CausticStart, NormalEquations) {
  const double z[] = {0, 1, 2, 3}, w[] = {0, 1, 2, 3};
  double A[4][4] = {}, B[4][2] = {};
  morvane::build_matrix_vector(A, B, w, z, 3);
  const double kA[4][4] = {{}, {0, 3, 6, 14}, {0, 6, 14, 36}, {0, 14, 36, 98}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(A[i][j], kA[i][j]) << i << "," << j;
  EXPECT_EQ(B[1][1], 14.0);
  EXPECT_EQ(B[2][1], 36.0);
  EXPECT_EQ(B[3][1], 98.0);
}

TEST(CausticStart, StartValues) {
  const struct {
    const char* what;
    double w0, theta, z0;  // the hyperbola the widths come from
    double offset;         // added to each w^2
    double z[6];
    double start[3];  // expected W0, divergence, z0
  } kCases[] = {
      {"on a hyperbola", 0.5, 0.004, 300.0, 0.0, {20, 60, 250, 300, 380, 600}, {0.5, 0.004, 300.0}},
      // w^2 = (z - 5)^2 - 1: c1 - c3 z0^2 is -1, so the waist starts at 1.0.
      {"no real waist", 0.0, 1.0, 5.0, -1.0, {-3, -1, 7, 8, 10, 12}, {1.0, 1.0, 5.0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    double z[7], w[7];
    for (int k = 1; k <= 6; ++k) {
      z[k] = c.z[k - 1];
      w[k] = std::sqrt(c.w0 * c.w0 + c.theta * c.theta * (z[k] - c.z0) * (z[k] - c.z0) + c.offset);
    }
    double a[4] = {};
    morvane::quick_fit(w, z, 6, a);
    EXPECT_NEAR(a[1], c.start[0], 1e-9 * c.start[0]);
    EXPECT_NEAR(a[2], c.start[1], 1e-9 * c.start[1]);
    EXPECT_NEAR(a[3], c.start[2], 1e-9 * c.start[2]);
  }
}

// Equal widths at symmetric positions: the parabola has no z^2 term, so the
// waist position starts at 0 and the divergence at 0.
TEST(CausticStart, NoCurvatureStartsAtZero) {
  const double z[] = {0, -2, -1, 0, 1, 2}, w[] = {0, 2, 2, 2, 2, 2};
  double a[4] = {};
  morvane::quick_fit(w, z, 5, a);
  EXPECT_EQ(a[2], 0.0);
  EXPECT_EQ(a[3], 0.0);
  EXPECT_DOUBLE_EQ(a[1], 2.0);
}

}  // namespace
