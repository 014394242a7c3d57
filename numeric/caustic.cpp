/*
 * Fits a width curve over position in two stages: quick_fit solves a linear problem in the squared
 * widths for start values, and m2fit refines them against the widths themselves. m2fit repeats
 * mrqmin, which gets curvature and gradient from mrqcof, which in turn calls m2func for each
 * point. The damping factor, alpha, beta and MrqminState carry over between mrqmin calls, so one
 * fit must pass the same ones throughout, starting with a negative damping factor.
 */
#include "numeric/caustic.h"

#include <cassert>
#include <cmath>

#include "numeric/gaussj2.h"

namespace numeric {

double phi(int i, double z) {
  switch (i) {
    case 2:
      return z;
    case 3:
      return z * z;
    default:
      return 1.0;
  }
}

void build_matrix_vector(double A[][4], double B[][2], const double* widths, const double* z, int n) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum += phi(i, z[k]) * phi(j, z[k]);
      A[i][j] = sum;
    }
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) sum += phi(i, z[k]) * widths[k] * widths[k];
    B[i][1] = sum;
  }
}

void quick_fit(const double* widths, const double* z, int n, double* a, WaistStart waist) {
  double A[4][4] = {};
  double B[4][2] = {};
  build_matrix_vector(A, B, widths, z, n);
  gaussj2(A, 3, B, 1);
  const double c1 = B[1][1], c2 = B[2][1], c3 = B[3][1];
  // Matches coefficients with w^2 = a1^2 + a2^2 (z - a3)^2. For example c = (5, -4, 1) gives a2 =
  // 1, a3 = 2 and radicand 5 - 4 = 1, so a1 = 1.
  a[2] = std::sqrt(std::fabs(c3));
  a[3] = c3 != 0.0 ? -c2 / (2.0 * c3) : 0.0;
  const double radicand = c1 - c3 * a[3] * a[3];
  if (waist == WaistStart::kRootOfMagnitude) {
    a[1] = std::sqrt(std::fabs(radicand));
  } else {
    a[1] = radicand > 0.0 ? std::sqrt(radicand) : 1.0;
  }
}

void m2func(double z, const double* a, double* width, double* dyda, int /*na*/) {
  const double dz = z - a[3];
  const double r = a[1] * a[1] + a[2] * a[2] * dz * dz;
  const double root = r > 0.0 ? std::sqrt(r) : 0.0;
  // With r at 0 the derivatives all become 0 instead of dividing by zero.
  const double q = r > 0.0 ? 1.0 / root : 0.0;
  *width = root;
  dyda[1] = a[1] * q;
  dyda[2] = a[2] * dz * dz * q;
  dyda[3] = -a[2] * a[2] * dz * q;
}

void mrqcof(const double* x, const double* y, const double* sig, int ndata, const double* a, const int* ia, int ma,
            double alpha[][4], double* beta, double* chisq) {
  int mfit = 0;
  for (int j = 1; j <= ma; ++j) {
    if (ia[j]) ++mfit;
  }
  for (int j = 1; j <= mfit; ++j) {
    for (int k = 1; k <= j; ++k) alpha[j][k] = 0.0;
    beta[j] = 0.0;
  }
  *chisq = 0.0;
  double dyda[4] = {};
  for (int i = 1; i <= ndata; ++i) {
    double ymod = 0.0;
    m2func(x[i], a, &ymod, dyda, ma);
    double sig2i = 1.0 / (sig[i] * sig[i]);
    if (!std::isfinite(sig2i)) sig2i = 0.0;
    const double dy = y[i] - ymod;
    // j and k count fitted parameters only, packing the sums without gaps: with flags 1, 0, 1 the
    // third parameter fills row 2.
    for (int j = 0, l = 1; l <= ma; ++l) {
      if (!ia[l]) continue;
      const double wt = dyda[l] * sig2i;
      ++j;
      for (int k = 0, m = 1; m <= l; ++m) {
        if (ia[m]) alpha[j][++k] += wt * dyda[m];
      }
      beta[j] += dy * wt;
    }
    *chisq += dy * dy * sig2i;
  }
  for (int j = 2; j <= mfit; ++j) {
    for (int k = 1; k < j; ++k) alpha[k][j] = alpha[j][k];
  }
}

void mrqmin(const double* x, const double* y, const double* sig, int ndata, double* a, const int* ia, int ma,
            double covar[][4], double alpha[][4], double* beta, double* chisq, double* alamda, MrqminState& state) {
  assert(ma >= 1 && ma <= 3);
  if (*alamda < 0.0) {
    state.mfit = 0;
    for (int j = 1; j <= ma; ++j) {
      if (ia[j]) ++state.mfit;
    }
    *alamda = 0.001;
    mrqcof(x, y, sig, ndata, a, ia, ma, alpha, beta, chisq);
    state.ochisq = *chisq;
  }
  const int mfit = state.mfit;
  double oneda[4][2] = {};
  for (int j = 1; j <= mfit; ++j) {
    for (int k = 1; k <= mfit; ++k) covar[j][k] = alpha[j][k];
    // Damping goes into the copy, because gaussj2 overwrites its input and a rejected step needs
    // alpha intact for the next try.
    covar[j][j] = alpha[j][j] * (1.0 + *alamda);
    oneda[j][1] = beta[j];
  }
  gaussj2(covar, mfit, oneda, 1);
  double atry[4] = {};
  bool finite = true;
  for (int j = 0, l = 1; l <= ma; ++l) {
    atry[l] = ia[l] ? a[l] + oneda[++j][1] : a[l];
    finite = finite && std::isfinite(atry[l]);
  }
  double da[4] = {};
  // covar and da now take the trial's curvature and gradient, so covar does not hold the inverse
  // on return.
  mrqcof(x, y, sig, ndata, atry, ia, ma, covar, da, chisq);
  // A NaN chi-square compares false and is therefore rejected, as is an equal one.
  if (finite && *chisq < state.ochisq) {
    *alamda *= 0.1;
    state.ochisq = *chisq;
    for (int j = 1; j <= mfit; ++j) {
      for (int k = 1; k <= mfit; ++k) alpha[j][k] = covar[j][k];
      beta[j] = da[j];
    }
    for (int l = 1; l <= ma; ++l) a[l] = atry[l];
  } else {
    *alamda *= 10.0;
    *chisq = state.ochisq;
  }
}

int m2fit(double* a, const double* widths, const double* z, int n, FitWeighting weighting) {
  assert(n <= kMaxFitPoints);
  double sig[kMaxFitPoints + 1] = {};
  for (int i = 1; i <= n; ++i) sig[i] = weighting == FitWeighting::kRelative ? widths[i] : 1.0;
  static constexpr int kFitted[4] = {0, 1, 1, 1};
  double covar[4][4] = {}, alpha[4][4] = {}, beta[4] = {};
  double chisq = 0.0, alamda = -1.0;
  MrqminState state;
  mrqmin(z, widths, sig, n, a, kFitted, 3, covar, alpha, beta, &chisq, &alamda, state);
  int calls = 1;
  for (int pass = 1; pass <= 26; ++pass) {
    // A rejected step leaves chi-square unchanged, so its gain of 0 would look like convergence;
    // the fall in alamda (0.001 to 0.0001, against 0.01 on rejection) tells the two apart.
    const double previous_alamda = alamda, previous_chisq = chisq;
    mrqmin(z, widths, sig, n, a, kFitted, 3, covar, alpha, beta, &chisq, &alamda, state);
    ++calls;
    // Stop once a step was accepted that gained little.
    if (alamda < previous_alamda && previous_chisq - chisq < 0.001) break;
  }
  return calls;
}

}  // namespace numeric
