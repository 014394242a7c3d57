// The numerical core of the caustic fit w(z) = sqrt(W0^2 + T^2 (z - z0)^2),
// shared by Morvane's fit and the display library's results component: the
// normal equations of the parabola w^2 = c1 + c2 z + c3 z^2 and the start
// values they give, and the Levenberg-Marquardt refinement started from them.
//
// Arrays are indexed from 1: points x[1..ndata] (positions), y[1..ndata]
// (widths), sig[1..ndata] (standard deviations); parameters a[1..ma] with the
// fit flags ia[1..ma]; matrices double[4][4], vectors double[4] (index 0
// unused).
//
//   double a[4];
//   numeric::quick_fit(widths, z, n, a, numeric::WaistStart::kOneWhenNotReal);
//   numeric::m2fit(a, widths, z, n, numeric::FitWeighting::kAbsolute);
#pragma once

namespace numeric {

// The basis of the parabola: 1, z, z^2 for i = 1, 2, 3 (any other i gives 1).
double phi(int i, double z);

// The normal equations of the parabola fit of widths^2 over points 1..n:
// A[i][j] = sum phi_i phi_j, B[i][1] = sum phi_i w^2, for i, j = 1..3.
void build_matrix_vector(double A[][4], double B[][2], const double* widths, const double* z, int n);

// The start's waist where the parabola has no real one (c1 - c3 z0^2 is not
// positive). The two fits' results have always come from different rules,
// and each keeps its own:
enum class WaistStart {
  kOneWhenNotReal,   // 1.0 there (Morvane's fit)
  kRootOfMagnitude,  // the root of the radicand's absolute value, always (the display library's)
};

// Start values a[1..3] from points 1..n, by the parabola's least-squares fit:
// T = sqrt(|c3|); z0 = -c2 / (2 c3), or 0 when c3 is 0; W0 = sqrt(c1 - c3 z0^2)
// where that radicand is positive, otherwise as `waist` says.
void quick_fit(const double* widths, const double* z, int n, double* a, WaistStart waist);

// The fit takes at most this many points (arrays of kMaxFitPoints + 1 doubles).
inline constexpr int kMaxFitPoints = 100;

// The model at position z: *width = sqrt(r) with r = W0^2 + T^2 (z - z0)^2 (0
// when r is not positive) and its derivatives dyda[1..3] by W0, T and z0.
void m2func(double z, const double* a, double* width, double* dyda, int na);

// The curvature matrix alpha (lower triangle, then mirrored), the gradient beta
// and chi-square of points 1..ndata at parameters a. A point whose weight
// 1/sig^2 is not a finite number (a zero width in a relative fit) takes no part.
void mrqcof(const double* x, const double* y, const double* sig, int ndata, const double* a, const int* ia, int ma,
            double alpha[][4], double* beta, double* chisq);

// What one fit's steps remember between calls: the number of fitted parameters
// and the best chi-square so far. Each fit owns its own.
struct MrqminState {
  int mfit = 0;
  double ochisq = 0.0;
};

// One Levenberg-Marquardt step. A first call (*alamda < 0) sets *alamda to
// 0.001 and computes alpha, beta and chi-square at a. Each call solves the
// damped system (diagonal x (1 + *alamda)) for a trial step: when the trial's
// chi-square is below the best so far (and its parameters are finite numbers)
// it is accepted (a, alpha, beta take the trial's values, *alamda x 0.1),
// otherwise *alamda x 10 and *chisq is the best so far.
void mrqmin(const double* x, const double* y, const double* sig, int ndata, double* a, const int* ia, int ma,
            double covar[][4], double alpha[][4], double* beta, double* chisq, double* alamda, MrqminState& state);

// Absolute residuals (every sigma 1) or relative ones (sigma = the width).
enum class FitWeighting { kAbsolute, kRelative };

// Refines a[1..3] in place over points 1..n (n at most kMaxFitPoints): a first
// step, then further steps until one is accepted that lowers chi-square by less
// than 0.001, and at most 26 more. Returns the number of steps taken (27 at
// most).
int m2fit(double* a, const double* widths, const double* z, int n, FitWeighting weighting);

}  // namespace numeric
