// The caustic fit's linear start: the basis, the normal equations, and the
// start values under the two rules for a parabola without a real waist.
#include "numeric/caustic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(CausticNormalEquations, Basis) {
  const struct {
    int i;
    double phi;
  } kCases[] = {{1, 1.0}, {2, 3.0}, {3, 9.0}, {0, 1.0}, {4, 1.0}};
  for (const auto& c : kCases) EXPECT_EQ(numeric::phi(c.i, 3.0), c.phi) << c.i;
}

// z = 1, 2, 3 with w = z: sums of z^k and of z^k w^2 by hand.
TEST(CausticNormalEquations, NormalEquations) {
  const double z[] = {0, 1, 2, 3}, w[] = {0, 1, 2, 3};
  double A[4][4] = {}, B[4][2] = {};
  numeric::build_matrix_vector(A, B, w, z, 3);
  const double kA[4][4] = {{}, {0, 3, 6, 14}, {0, 6, 14, 36}, {0, 14, 36, 98}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(A[i][j], kA[i][j]) << i << "," << j;
  EXPECT_EQ(B[1][1], 14.0);
  EXPECT_EQ(B[2][1], 36.0);
  EXPECT_EQ(B[3][1], 98.0);
}

// Widths from w^2 = W0^2 + T^2 (z - z0)^2 + offset: a negative offset leaves
// the parabola no real waist, and each rule gives its own start.
TEST(CausticNormalEquations, StartValuesUnderEitherWaistRule) {
  constexpr auto kOne = numeric::WaistStart::kOneWhenNotReal;
  constexpr auto kRoot = numeric::WaistStart::kRootOfMagnitude;
  const struct {
    const char* what;
    numeric::WaistStart rule;
    double w0, theta, z0, offset;
    double z[6];
    double start[3];  // expected W0, divergence, z0
  } kCases[] = {
      // Where the waist is real the rules agree.
      {"on a hyperbola", kOne, 0.5, 0.004, 300.0, 0.0, {20, 60, 250, 300, 380, 600}, {0.5, 0.004, 300.0}},
      {"on a hyperbola", kRoot, 0.5, 0.004, 300.0, 0.0, {20, 60, 250, 300, 380, 600}, {0.5, 0.004, 300.0}},
      // c1 - c3 z0^2 is -4: 1.0, or the root of 4.
      {"no real waist", kOne, 0.0, 1.0, 5.0, -4.0, {-3, -1, 8, 9, 10, 12}, {1.0, 1.0, 5.0}},
      {"no real waist", kRoot, 0.0, 1.0, 5.0, -4.0, {-3, -1, 8, 9, 10, 12}, {2.0, 1.0, 5.0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.what) + (c.rule == kOne ? ", one" : ", root"));
    double z[7], w[7];
    for (int k = 1; k <= 6; ++k) {
      z[k] = c.z[k - 1];
      w[k] = std::sqrt(c.w0 * c.w0 + c.theta * c.theta * (z[k] - c.z0) * (z[k] - c.z0) + c.offset);
    }
    double a[4] = {};
    numeric::quick_fit(w, z, 6, a, c.rule);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i + 1], c.start[i], 1e-9 * c.start[i]) << i + 1;
  }
}

// Equal widths at symmetric positions: the parabola has no z^2 term, so the
// waist position starts at 0 and the divergence at 0.
TEST(CausticNormalEquations, NoCurvatureStartsAtZero) {
  const double z[] = {0, -2, -1, 0, 1, 2}, w[] = {0, 2, 2, 2, 2, 2};
  for (const auto rule : {numeric::WaistStart::kOneWhenNotReal, numeric::WaistStart::kRootOfMagnitude}) {
    double a[4] = {};
    numeric::quick_fit(w, z, 5, a, rule);
    EXPECT_EQ(a[2], 0.0);
    EXPECT_EQ(a[3], 0.0);
    EXPECT_DOUBLE_EQ(a[1], 2.0);
  }
}

}  // namespace
