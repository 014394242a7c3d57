// The Gauss-Jordan solver: inverse and solution checked by multiplying back,
// its pivot tie rule and zero pivots.
#include "morvane/m2/gaussj2.h"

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
    morvane::gaussj2(a, n, b, 1);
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
  morvane::gaussj2(a, 2, b, 1);
  EXPECT_EQ(b[1][1], 0.0);
  EXPECT_EQ(b[2][1], 2.0);
}

// A zero pivot is no error: its row of the matrix and of the right-hand side
// becomes zero.
TEST(Gaussj2, AZeroPivotZeroesItsRow) {
  double a[4][4] = {{0, 0, 0, 0}, {0, 1.0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 2.0}};
  double b[4][2] = {{0, 0}, {0, 1.0}, {0, 5.0}, {0, 4.0}};
  morvane::gaussj2(a, 3, b, 1);
  EXPECT_EQ(b[1][1], 1.0);
  EXPECT_EQ(b[2][1], 0.0);
  EXPECT_EQ(b[3][1], 2.0);
  EXPECT_EQ(a[2][2], 0.0);
  EXPECT_EQ(a[3][3], 0.5);

  double zero[4][4] = {};
  double rhs[4][2] = {{0, 0}, {0, 1.0}, {0, 2.0}, {0, 3.0}};
  morvane::gaussj2(zero, 3, rhs, 1);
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
  morvane::gaussj2(a, 3, b, 1);
  EXPECT_TRUE(std::isnan(b[1][1]));
}

}  // namespace
