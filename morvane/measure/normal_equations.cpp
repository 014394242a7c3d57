/*
 * Builds the normal matrix for a full grid from power sums, subtracts the points that are not
 * wanted, and solves the system. init_a comes first, then deletePixel or DeleteRowPixels, and
 * gaussj last, because it overwrites the matrix with its inverse. The builders work on the upper
 * triangle and mirror it down.
 */
#include "morvane/measure/normal_equations.h"

#include "numeric/gaussj2.h"

namespace morvane {

namespace {

// Power sums over 0 .. n - 1.
double S1(double n) { return n * (n - 1.0) / 2.0; }
// For n = 4, S1 is 6, so this gives 7 * 6 / 3 = 14 = 0 + 1 + 4 + 9.
double S2(double n) { return (2.0 * n - 1.0) * S1(n) / 3.0; }
double S3(double n) { return S1(n) * S1(n); }
double S4(double n) { return (3.0 * (n - 1.0) * (n - 1.0) + 3.0 * (n - 1.0) - 1.0) * S2(n) / 5.0; }

void MirrorUpper(double a[][6]) {
  for (int i = 1; i <= 5; ++i) {
    for (int j = i + 1; j <= 5; ++j) a[j][i] = a[i][j];
  }
}

}  // namespace

int gaussj(double a[][6], int n, double b[][2], int m) {
  return numeric::GaussJordan<6>(a, n, b, m, numeric::Singular::kStop) ? 1 : kGaussJordanSingular;
}

void init_a(double a[][6], int nx, int ny) {
  const double x = nx, y = ny;
  a[1][1] = x * y;
  a[1][2] = y * S1(x);
  // Both entries sum X^2, one as 1 * X^2 and the other as X * X.
  a[1][3] = a[2][2] = y * S2(x);
  a[1][4] = x * S1(y);
  a[1][5] = a[4][4] = x * S2(y);
  a[2][3] = y * S3(x);
  a[2][4] = S1(x) * S1(y);
  a[2][5] = S1(x) * S2(y);
  a[3][3] = y * S4(x);
  a[3][4] = S2(x) * S1(y);
  a[3][5] = S2(x) * S2(y);
  a[4][5] = x * S3(y);
  a[5][5] = x * S4(y);
  MirrorUpper(a);
}

void deletePixel(double a[][6], int X, int Y) {
  const double x = X, y = Y;
  const double x2 = x * x, y2 = y * y;
  a[1][1] -= 1.0;
  a[1][2] -= x;
  a[1][3] -= x2;
  a[1][4] -= y;
  a[1][5] -= y2;
  // Copied after a[1][3] has been reduced, so the point is taken out of both entries.
  a[2][2] = a[1][3];
  a[2][3] -= x2 * x;
  a[2][4] -= x * y;
  a[2][5] -= x * y2;
  a[3][3] -= x2 * x2;
  a[3][4] -= x2 * y;
  a[3][5] -= x2 * y2;
  a[4][4] = a[1][5];
  a[4][5] -= y2 * y;
  a[5][5] -= y2 * y2;
  MirrorUpper(a);
}

}  // namespace morvane

namespace morvane {

void DeleteRowPixels(double a[][6], const RowPoints& points, int Y) {
  const double n = static_cast<double>(points.n), x1 = static_cast<double>(points.x1),
               x2 = static_cast<double>(points.x2), x3 = static_cast<double>(points.x3),
               x4 = static_cast<double>(points.x4);
  const double y = Y, y2 = y * y;
  a[1][1] -= n;
  a[1][2] -= x1;
  a[1][3] -= x2;
  a[1][4] -= n * y;
  a[1][5] -= n * y2;
  a[2][2] = a[1][3];
  a[2][3] -= x3;
  // Y is constant along the row and factors out: X = 1 and 3 in row 2 give x1 = 4 and remove 8, as
  // 1 * 2 + 3 * 2 would.
  a[2][4] -= x1 * y;
  a[2][5] -= x1 * y2;
  a[3][3] -= x4;
  a[3][4] -= x2 * y;
  a[3][5] -= x2 * y2;
  a[4][4] = a[1][5];
  a[4][5] -= n * y2 * y;
  a[5][5] -= n * y2 * y2;
  MirrorUpper(a);
}

}  // namespace morvane
