// Gauss-Jordan elimination with full pivoting for the small systems of the
// fits: the caustic fit (three unknowns), the display library's Gaussian fit
// (five) and Morvane's Gaussian fit (three or five).
//
// Arrays are indexed from 1, as the fits' formulas are: a matrix is
// double[N][N] with row and column 0 unused, the right-hand sides double[N][2]
// with column 0 unused.
//
//   double a[4][4] = {...}, b[4][2] = {...};
//   numeric::gaussj2(a, 3, b, 1);   // a is now its inverse, b the solution
#pragma once

#include <cassert>
#include <cmath>
#include <utility>

namespace numeric {

// What a singular matrix does. The fits keep the rule their results have
// always come from, so the two stay apart:
enum class Singular {
  // A zero pivot gets an inverse of 0: its row of `a` and of `b` becomes zero
  // and the unknown it would have fixed comes out 0; the elimination goes on.
  // The caustic fits and the display library's Gaussian fit take that answer
  // (their steps go on from it).
  kZeroUnknown,
  // The elimination stops at the first zero pivot, or where no element is
  // usable (NaNs), and says so: Morvane's Gaussian fit then gives no fit
  // rather than one with an unknown forced to 0.
  kStop,
};

// Solves a[1..n][1..n] x = b[1..n][1..m] in place: `a` becomes its inverse and
// each column of `b` its solution. The pivot is the element of largest absolute
// value among the rows and columns not yet used; on equal values the later one
// in row-major order wins. False when `rule` is kStop and the matrix is
// singular (`a` and `b` are then part way). n < N and m must be 1.
template <int N>
bool GaussJordan(double a[][N], int n, double b[][2], int m, Singular rule) {
  assert(n >= 1 && n < N && m == 1);
  int indxc[N] = {}, indxr[N] = {}, ipiv[N] = {};
  for (int i = 1; i <= n; ++i) {
    // Start from the first free position, so a matrix of NaNs (no element
    // compares as large) still pivots on a free row and column.
    int irow = 1;
    while (ipiv[irow] != 0) ++irow;
    int icol = irow;
    bool found = false;
    double big = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        // ">=": on equal values the later element wins.
        if (ipiv[k] == 0 && std::fabs(a[j][k]) >= big) {
          big = std::fabs(a[j][k]);
          irow = j;
          icol = k;
          found = true;
        }
      }
    }
    if (!found && rule == Singular::kStop) return false;
    ++ipiv[icol];
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (a[icol][icol] == 0.0 && rule == Singular::kStop) return false;
    const double pivinv = a[icol][icol] == 0.0 ? 0.0 : 1.0 / a[icol][icol];
    a[icol][icol] = 1.0;
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const double dum = a[ll][icol];
      a[ll][icol] = 0.0;
      for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
      for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
    }
  }
  // Undo the column interchanges in reverse order.
  for (int l = n; l >= 1; --l) {
    if (indxr[l] != indxc[l]) {
      for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
  }
  return true;
}

// The caustic fit's form: n in 1..3, a singular matrix's open unknowns 0.
void gaussj2(double a[][4], int n, double b[][2], int m);

}  // namespace numeric
