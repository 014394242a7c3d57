#include "morvane/m2/gaussj2.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace morvane {

void gaussj2(double a[][4], int n, double b[][2], int m) {
  assert(n >= 1 && n <= 3 && m >= 1 && m <= 1);
  int indxc[4] = {}, indxr[4] = {}, ipiv[4] = {};
  for (int i = 1; i <= n; ++i) {
    // Start from the first free position, so a matrix of NaNs (no element
    // compares as large) still pivots on a free row and column.
    int irow = 1;
    while (ipiv[irow] != 0) ++irow;
    int icol = irow;
    double big = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        // ">=": on equal values the later element wins.
        if (ipiv[k] == 0 && std::fabs(a[j][k]) >= big) {
          big = std::fabs(a[j][k]);
          irow = j;
          icol = k;
        }
      }
    }
    ++ipiv[icol];
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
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
}

}  // namespace morvane
