// Linear least squares for the Gaussian fit: Gauss-Jordan elimination with full
// pivoting, and the normal matrix of the basis (1, X, X^2, Y, Y^2) over a grid
// of pixels, built in closed form for the whole grid and then thinned pixel by
// pixel.
//
// Matrices are 1-based as the fit writes them: rows and columns 1..n of a
// double[][6] (n <= 5), right-hand sides in rows 1..n of a double[][2].
#pragma once

namespace morvane {

inline constexpr int kGaussJordanSingular = -1;

// Solves a x = b in place: a becomes its inverse and b the solution. Returns 1,
// or kGaussJordanSingular when the matrix is singular (a zero pivot, a pivot
// column met twice, or no usable pivot at all).
int gaussj(double a[][6], int n, double b[][2], int m);

// The 5 x 5 normal matrix of (1, X, X^2, Y, Y^2) over X = 0 .. nx - 1,
// Y = 0 .. ny - 1, from the closed-form power sums.
void init_a(double a[][6], int nx, int ny);

// Removes the grid point (X, Y) from such a matrix.
void deletePixel(double a[][6], int X, int Y);

}  // namespace morvane
