// Gauss-Jordan elimination with full pivoting for the small systems of the
// caustic fit (three unknowns at most).
//
// Arrays are indexed from 1, as the fit's formulas are: a matrix is
// double[4][4] with row and column 0 unused, the right-hand sides double[4][2]
// with column 0 unused.
//
//   double a[4][4] = {...}, b[4][2] = {...};
//   morvane::gaussj2(a, 3, b, 1);   // a is now its inverse, b the solution
#pragma once

namespace morvane {

// Solves a[1..n][1..n] x = b[1..n][1..m] in place: `a` becomes its inverse and
// each column of `b` its solution. The pivot is the element of largest absolute
// value among the rows and columns not yet used; on equal values the later one
// in row-major order wins. A singular matrix is no error: a zero pivot gets an
// inverse of 0, so its row of `a` and of `b` becomes zero and the unknown it
// would have fixed comes out 0. n and m must lie in 1..3 and 1..1.
void gaussj2(double a[][4], int n, double b[][2], int m);

}  // namespace morvane
