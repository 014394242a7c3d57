// Linear least squares for the Gaussian fit: Gauss-Jordan elimination with full
// pivoting, and the normal matrix of the basis (1, X, X^2, Y, Y^2) over a grid
// of pixels, built in closed form for the whole grid and then thinned pixel by
// pixel.
//
// Matrices are 1-based as the fit writes them: rows and columns 1..n of a
// double[][6] (n <= 5), right-hand sides in rows 1..n of a double[][2].
#pragma once

#include <cstdint>

namespace morvane {

inline constexpr int kGaussJordanSingular = -1;

// Solves a x = b in place: a becomes its inverse and b the solution. Returns 1,
// or kGaussJordanSingular when the matrix is singular (a zero pivot or no
// usable pivot at all): the fit then ends rather than take an unknown as 0, as
// the caustic fit's solver does (numeric/gaussj2.h).
int gaussj(double a[][6], int n, double b[][2], int m);

// The 5 x 5 normal matrix of (1, X, X^2, Y, Y^2) over X = 0 .. nx - 1,
// Y = 0 .. ny - 1, from the closed-form power sums.
void init_a(double a[][6], int nx, int ny);

// Removes the grid point (X, Y) from such a matrix.
void deletePixel(double a[][6], int X, int Y);

// The power sums of some points X_i of one grid row: their number and the
// sums of X_i, X_i^2, X_i^3 and X_i^4 (exact integers).
struct RowPoints {
  std::int64_t n = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;
  void Add(std::int64_t X) {
    ++n;
    x1 += X;
    x2 += X * X;
    x3 += X * X * X;
    x4 += X * X * X * X;
  }
};
// Removes those points of row Y at once: the same matrix as deletePixel for
// each of them, up to rounding.
void DeleteRowPixels(double a[][6], const RowPoints& points, int Y);

}  // namespace morvane
