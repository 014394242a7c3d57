// The Gauss-Jordan solver: inverse and solution checked by multiplying back,
// its pivot tie rule and zero pivots, and its two rules for a singular matrix.
#include "numeric/gaussj2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Gaussj2, InvertsAndSolvesWithRowInterchanges) {
  // A zero on the diagonal forces interchanges.
  const double kA[4][4] = {{0, 0, 0, 0}, {0, 0.0, 2.0, 1.0}, {0, 1.0, 1.0, -3.0}, {0, 4.0, -1.0, 2.0}};
  const double kB[4] = {0, 3.0, -2.0, 5.0};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    double a[4][4], b[4][2] = {};
    // The leading n x n block, made regular for n = 1 and 2 by the diagonal.
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) a[i][j] = kA[i][j] + (i == j && n < 3 ? 5.0 : 0.0);
      b[i][1] = kB[i];
    }
    double original[4][4];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) original[i][j] = a[i][j];
    numeric::gaussj2(a, n, b, 1);
    for (int i = 1; i <= n; ++i) {
      double row = 0.0;
      for (int j = 1; j <= n; ++j) {
        double product = 0.0;
        for (int k = 1; k <= n; ++k) product += original[i][k] * a[k][j];
        EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
        row += original[i][j] * b[j][1];
      }
      EXPECT_NEAR(row, kB[i], 1e-14);
    }
  }
}

// On equal values the later element (row-major) becomes the pivot. For the
// singular [[1, 1], [1, 1]] x = (1, 2) that pivot is (2, 2): row 2 fixes x2 = 2
// and x1, whose pivot is then 0, comes out 0. The first element as pivot
// would give (1, 0).
TEST(Gaussj2, TheLaterOfEqualElementsIsThePivot) {
  double a[4][4] = {{0, 0, 0, 0}, {0, 1.0, 1.0, 0}, {0, 1.0, 1.0, 0}, {}};
  double b[4][2] = {{0, 0}, {0, 1.0}, {0, 2.0}, {}};
  numeric::gaussj2(a, 2, b, 1);
  EXPECT_EQ(b[1][1], 0.0);
  EXPECT_EQ(b[2][1], 2.0);
}

// A zero pivot is no error: its row of the matrix and of the right-hand side
// becomes zero.
TEST(Gaussj2, AZeroPivotZeroesItsRow) {
  double a[4][4] = {{0, 0, 0, 0}, {0, 1.0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 2.0}};
  double b[4][2] = {{0, 0}, {0, 1.0}, {0, 5.0}, {0, 4.0}};
  numeric::gaussj2(a, 3, b, 1);
  EXPECT_EQ(b[1][1], 1.0);
  EXPECT_EQ(b[2][1], 0.0);
  EXPECT_EQ(b[3][1], 2.0);
  EXPECT_EQ(a[2][2], 0.0);
  EXPECT_EQ(a[3][3], 0.5);

  double zero[4][4] = {};
  double rhs[4][2] = {{0, 0}, {0, 1.0}, {0, 2.0}, {0, 3.0}};
  numeric::gaussj2(zero, 3, rhs, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(rhs[i][1], 0.0);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(zero[i][j], 0.0);
  }
}

// A matrix of NaNs has no largest element; the solver still pivots on free
// rows and columns (the answer is NaN, nothing is read out of bounds).
TEST(Gaussj2, NotANumberStaysInBounds) {
  double a[4][4];
  double b[4][2];
  for (auto& row : a)
    for (double& v : row) v = NAN;
  for (auto& row : b)
    for (double& v : row) v = NAN;
  numeric::gaussj2(a, 3, b, 1);
  EXPECT_TRUE(std::isnan(b[1][1]));
}

// A singular system under either rule. kZeroUnknown goes on and gives the
// unknowns it cannot fix 0, so a consistent system is still solved; kStop
// says the matrix is singular. A regular system is solved alike by both.
TEST(GaussJordan, TheTwoRulesForASingularMatrix) {
  struct Case {
    const char* what;
    double a[4][4];
    double b[4];
    bool regular;
    double x[4];  // kZeroUnknown's answer, where it is known by hand
    bool by_hand;
  };
  const Case kCases[] = {
      {"regular", {{}, {0, 2, 1, 0}, {0, 1, 3, 1}, {0, 0, 1, 4}}, {0, 3, 5, 5}, true, {0, 1, 1, 1}, true},
      {"zero matrix", {}, {0, 1, 2, 3}, false, {0, 0, 0, 0}, true},
      // The second unknown has no equation: it comes out 0.
      {"zero row and column", {{}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 2}}, {0, 1, 0, 4}, false, {0, 1, 0, 2}, true},
      // The second row is twice the first, and so is its right-hand side.
      {"dependent rows", {{}, {0, 1, 2, 3}, {0, 2, 4, 6}, {0, 1, 0, 1}}, {0, 6, 12, 2}, false, {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const numeric::Singular rule : {numeric::Singular::kZeroUnknown, numeric::Singular::kStop}) {
      double a[4][4], b[4][2] = {};
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = c.a[i][j];
        b[i][1] = c.b[i];
      }
      const bool solved = numeric::GaussJordan<4>(a, 3, b, 1, rule);
      if (rule == numeric::Singular::kStop) {
        EXPECT_EQ(solved, c.regular);
        if (!c.regular) continue;
      }
      ASSERT_TRUE(solved);
      if (c.by_hand) {
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b[i][1], c.x[i], 1e-15) << i;
        continue;
      }
      // No answer by hand: one unknown is 0 and the answer solves the system.
      int zeros = 0;
      for (int i = 1; i <= 3; ++i) {
        double row = 0.0;
        for (int j = 1; j <= 3; ++j) row += c.a[i][j] * b[j][1];
        EXPECT_NEAR(row, c.b[i], 1e-12) << i;
        zeros += b[i][1] == 0.0;
      }
      EXPECT_GE(zeros, 1);
    }
  }
}

// A matrix of NaNs has no usable element: kStop says so at once.
TEST(GaussJordan, NotANumberStopsTheStrictRule) {
  double a[4][4], b[4][2];
  for (auto& row : a)
    for (double& v : row) v = NAN;
  for (auto& row : b)
    for (double& v : row) v = NAN;
  EXPECT_FALSE(numeric::GaussJordan<4>(a, 3, b, 1, numeric::Singular::kStop));
}

}  // namespace
