// Gauss-Jordan elimination and the closed-form normal matrix.
#include "morvane/measure/normal_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The normal matrix of (1, X, X^2, Y, Y^2) summed point by point.
void BruteForce(double a[][6], int nx, int ny, const std::vector<std::pair<int, int>>& skip = {}) {
  // Indices run from 1 to 5, as the solver expects; row and column 0 are unused.
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) a[i][j] = 0;
  for (int Y = 0; Y < ny; ++Y) {
    for (int X = 0; X < nx; ++X) {
      bool skipped = false;
      // A point listed twice is still left out only once, so lists compared with repeated
      // deletions must hold distinct points.
      for (auto [sx, sy] : skip) skipped |= sx == X && sy == Y;
      if (skipped) continue;
      // The leading 0 is filler that keeps the indices 1-based: a[1][1] counts the points and
      // a[2][4] sums X * Y.
      const double f[6] = {0, 1, double(X), double(X) * X, double(Y), double(Y) * Y};
      for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) a[i][j] += f[i] * f[j];
    }
  }
}

// The second matrix is the reference and scales the tolerance; where it holds 0, the first must be
// exactly 0.
void ExpectEqual(double a[][6], double b[][6]) {
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-12 * std::fabs(b[i][j])) << i << "," << j;
}

TEST(InitA, EqualsTheBruteForceNormalMatrix) {
  // A 1 x 1 grid has only the point (0, 0), so just a[1][1] is nonzero. At 256 x 3 the sum of X^4
  // is about 6.5e11, more than 32 bits hold.
  for (auto [nx, ny] : {std::pair{1, 1}, {3, 2}, {7, 5}, {40, 31}, {2, 90}, {256, 3}}) {
    SCOPED_TRACE(testing::Message() << nx << " x " << ny);
    double closed[6][6] = {}, brute[6][6] = {};
    morvane::init_a(closed, nx, ny);
    BruteForce(brute, nx, ny);
    ExpectEqual(closed, brute);
  }
}

TEST(DeletePixel, EqualsRecomputingWithoutThePoints) {
  // The four corners of the 12 x 9 grid and two inner points, all distinct.
  const std::vector<std::pair<int, int>> removed = {{0, 0}, {5, 3}, {11, 0}, {0, 8}, {11, 8}, {7, 7}};
  double a[6][6] = {};
  morvane::init_a(a, 12, 9);
  for (auto [x, y] : removed) morvane::deletePixel(a, x, y);
  double brute[6][6] = {};
  BruteForce(brute, 12, 9, removed);
  ExpectEqual(a, brute);
}

TEST(DeleteRowPixels, EqualsDeletingEachPixel) {
  double by_pixel[6][6] = {}, by_row[6][6] = {};
  morvane::init_a(by_pixel, 30, 20);
  morvane::init_a(by_row, 30, 20);
  for (int y : {0, 7, 19}) {
    // Each row needs a fresh collector, since it gathers the columns of one y only.
    morvane::RowPoints row;
    for (int x : {0, 1, 5, 17, 29}) {
      morvane::deletePixel(by_pixel, x, y);
      row.Add(x);
    }
    morvane::DeleteRowPixels(by_row, row, y);
  }
  ExpectEqual(by_row, by_pixel);
}

TEST(Gaussj, SolvesAndInverts) {
  // The matrix is kept apart because gaussj overwrites its argument with the inverse, which is
  // multiplied by the original below.
  const double m[6][6] = {
      {}, {0, 4, 1, 0, 2, 1}, {0, 1, 5, 1, 0, 0}, {0, 0, 1, 6, 1, 2}, {0, 2, 0, 1, 7, 1}, {0, 1, 0, 2, 1, 3}};
  const double x[6] = {0, 1, -2, 3, 0.5, -1};
  double a[6][6], b[6][2] = {};
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 5; ++j) {
      a[i][j] = m[i][j];
      // The right side comes from a known solution; its first entry is 4 - 2 + 0 + 1 - 1 = 2.
      b[i][1] += m[i][j] * x[j];
    }
  }
  ASSERT_EQ(morvane::gaussj(a, 5, b, 1), 1);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(b[i][1], x[i], 1e-12);
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 5; ++j) {
      double product = 0;
      for (int k = 1; k <= 5; ++k) product += m[i][k] * a[k][j];
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12);
    }
  }
}

TEST(Gaussj, SingularMatrices) {
  double zero[6][6] = {}, b[6][2] = {};
  EXPECT_EQ(morvane::gaussj(zero, 3, b, 1), morvane::kGaussJordanSingular);

  // Row 2 is twice row 1, but no row is zero, so the singularity appears only during elimination.
  double dependent[6][6] = {{}, {0, 1, 2, 3}, {0, 2, 4, 6}, {0, 1, 0, 1}};
  EXPECT_EQ(morvane::gaussj(dependent, 3, b, 1), morvane::kGaussJordanSingular);

  // Comparisons with NaN are false, so a search for the largest pivot finds none; the result must
  // be the error code, not a solution of NaNs.
  double nan[6][6] = {{}, {0, NAN, NAN}, {0, NAN, NAN}};
  EXPECT_EQ(morvane::gaussj(nan, 2, b, 1), morvane::kGaussJordanSingular);
}

}  // namespace
