// Levenberg-Marquardt refinement of the caustic w(z) = sqrt(W0^2 + T^2 (z - z0)^2),
// started from quick_fit's values.
//
// Arrays are indexed from 1: points x[1..ndata] (positions), y[1..ndata]
// (widths), sig[1..ndata] (standard deviations); parameters a[1..ma] with the
// fit flags ia[1..ma]; matrices double[4][4], vectors double[4] (index 0
// unused).
//
//   double a[4];
//   morvane::quick_fit(widths, z, n, a);
//   morvane::m2fit(a, widths, z, n, morvane::FitWeighting::kAbsolute);
#pragma once

namespace morvane {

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

}  // namespace morvane
