/*
 * Fits the Gaussian by damped least squares and renders the result. mrqmin solves for a step
 * through gaussj2, has mrqcof rate the trial point, and keeps or drops it. mrqcof and Draw both
 * walk a row the same way: RowStart gives the first exponential, and the ratios from gfunc carry
 * it from column to column without another exp of the full exponent. beta_ and chisq_old_ live on
 * between steps, so the first mrqmin call needs a negative lambda and later ones the same p, alpha
 * and chisq back.
 */
#include "components/display/results/gauss_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/gaussj2.h"

namespace components::display {

// The span table is kept by pointer, so it must outlive the fit and hold one entry for each frame
// row.
GaussFit::GaussFit(PixelFrame frame, const int (*spans)[2], double rotation, double threshold)
    : frame_(frame), spans_(spans), c_(std::cos(rotation)), s_(std::sin(rotation)), threshold_(threshold) {}

double GaussFit::RowStart(const double p[6], int row, double& u, double& v) const {
  const double dx = spans_[row][0] - p[1], dy = row - p[4];
  u = dx * c_ - dy * s_;
  v = dy * c_ + dx * s_;
  return std::exp(-2.0 * u * u / (p[2] * p[2]) - 2.0 * v * v / (p[5] * p[5]));
}

void GaussFit::gfunc(const double p[6], int row, double* factors) const {
  if (p[2] == 0.0 || p[5] == 0.0) return;
  const int first = std::max(spans_[row][0], 0), last = std::min(spans_[row][1], frame_.width - 1);
  const double wx2 = p[2] * p[2], wy2 = p[5] * p[5];
  const double dy = row - p[4];
  const double c = c_, s = s_, c2 = c * c, s2 = s * s;
  for (int x = first; x <= last; ++x) {
    const double dx = x - p[1];
    const double u = dx * c - dy * s, v = dy * c + dx * s;
    // One column to the right turns u into u + c and v into v + s, so the difference of the
    // squares is 2uc + c² and 2vs + s². With no rotation, wx = 2 and u = 0, t is -2 * 1/4 = -0.5
    // and the factor 0.607.
    const double t = -2.0 * ((2.0 * u * c + c2) / wx2 + (2.0 * v * s + s2) / wy2);
    factors[x] = t >= 20.0 ? 1e10 : std::exp(t);
  }
}

void GaussFit::mrqcof(double p[6], double alpha[6][6], double beta[6], double& chisq) {
  // chisq stays as passed in here. In mrqmin it then still equals chisq_old_, so a trial with a
  // zero half-width counts as no improvement and is rejected.
  if (p[2] == 0.0 || p[5] == 0.0) return;
  const double max_wx = 2.0 * frame_.width, max_wy = 2.0 * frame_.height;
  if (p[2] < 0.0) p[2] = 1.0;
  if (p[2] > max_wx) p[2] = max_wx;
  if (p[5] < 0.0) p[5] = 1.0;
  if (p[5] > max_wy) p[5] = max_wy;
  const double wx = p[2], wy = p[5], A = p[3];
  const double wx2 = wx * wx, wx3 = wx2 * wx, wy2 = wy * wy, wy3 = wy2 * wy;
  const double c = c_, s = s_;
  for (int j = 1; j <= 5; ++j) {
    for (int k = 1; k <= 5; ++k) alpha[j][k] = 0.0;
    beta[j] = 0.0;
  }
  double chi = 0.0;
  double al[6][6] = {}, be[6] = {};
  for (int y = 0; y < frame_.height; ++y) {
    const int first = std::max(spans_[y][0], 0), last = std::min(spans_[y][1], frame_.width - 1);
    if (first > last) continue;
    gfunc(p, y, factors_);
    double u = 0.0, v = 0.0;
    double E = RowStart(p, y, u, v);
    const std::int32_t* row = frame_.Row(y);
    for (int x = first; x <= last; ++x) {
      const double pixel = row[x];
      if (pixel > threshold_) {
        const double M = A * E;
        const double d[6] = {0.0, 4.0 * M * (u * c / wx2 + v * s / wy2), 4.0 * M * u * u / wx3,
                             E,   4.0 * M * (v * c / wy2 - u * s / wx2), 4.0 * M * v * v / wy3};
        const double r = pixel - M;
        for (int j = 1; j <= 5; ++j) {
          for (int k = 1; k <= j; ++k) al[j][k] += d[j] * d[k];
          be[j] += r * d[j];
        }
        chi += r * r;
      }
      // Advance even when the pixel was below the threshold; otherwise u, v and E would belong to
      // different columns from here on.
      u += c;
      v += s;
      E *= factors_[x];
    }
  }
  for (int j = 1; j <= 5; ++j) {
    for (int k = 1; k <= j; ++k) alpha[j][k] = alpha[k][j] = al[j][k];
    beta[j] = be[j];
  }
  chisq = chi;
}

void GaussFit::gaussj2(double a[6][6], double b[6][2]) {
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) a[i][j] = std::clamp(a[i][j], 1e-100, 1e100);
  numeric::GaussJordan<6>(a, 5, b, 1, numeric::Singular::kZeroUnknown);
}

void GaussFit::mrqmin(double p[6], double work[6][6], double alpha[6][6], double& chisq, double& lambda) {
  if (lambda < 0.0) {
    mrqcof(p, alpha, beta_, chisq);
    chisq_old_ = chisq;
    std::copy(p, p + 6, trial_);
    lambda = 0.001;
  }
  double rhs[6][2] = {};
  for (int j = 1; j <= 5; ++j) {
    for (int k = 1; k <= 5; ++k) work[j][k] = alpha[j][k];
    // Damping: a larger lambda strengthens the diagonal and shortens the step. A rejected first
    // step takes lambda from 0.001 to 0.01, so the next try scales the diagonal by 1.01 from the
    // same p.
    work[j][j] = alpha[j][j] * (1.0 + lambda);
    rhs[j][1] = beta_[j];
  }
  gaussj2(work, rhs);
  for (int j = 1; j <= 5; ++j) {
    step_[j] = rhs[j][1];
    trial_[j] = p[j] + step_[j];
  }
  // The solve is finished with work and step_, so they now receive the trial's alpha and beta,
  // which are copied over only if the trial wins.
  mrqcof(trial_, work, step_, chisq);
  if (chisq < chisq_old_) {
    lambda *= 0.1;
    chisq_old_ = chisq;
    for (int j = 1; j <= 5; ++j) {
      for (int k = 1; k <= 5; ++k) alpha[j][k] = work[j][k];
      beta_[j] = step_[j];
      p[j] = trial_[j];
    }
  } else {
    lambda *= 10.0;
    chisq = chisq_old_;
  }
}

void GaussFit::fgauss(double x, double y, const double p[6], double& model, double d[6]) const {
  const double wx = p[2], wy = p[5];
  if (wx == 0.0 || wy == 0.0) return;
  const double dx = x - p[1], dy = y - p[4];
  const double u = dx * c_ - dy * s_, v = dy * c_ + dx * s_;
  const double E = std::exp(-2.0 * u * u / (wx * wx) - 2.0 * v * v / (wy * wy));
  const double M = p[3] * E;
  model = M;
  d[1] = 4.0 * M * (u * c_ / (wx * wx) + v * s_ / (wy * wy));
  d[2] = 4.0 * M * u * u / (wx * wx * wx);
  d[3] = E;
  d[4] = 4.0 * M * (v * c_ / (wy * wy) - u * s_ / (wx * wx));
  d[5] = 4.0 * M * v * v / (wy * wy * wy);
}

void GaussFit::Draw(const double p[6], int* fitted, int& largest, int& count) const {
  largest = 0;
  count = 0;
  double factors[kMaxFrameColumns + 1];
  for (int y = 0; y < frame_.height; ++y) {
    const int first = std::max(spans_[y][0], 0), last = std::min(spans_[y][1], frame_.width - 1);
    if (first > last) continue;
    gfunc(p, y, factors);
    double u = 0.0, v = 0.0;
    double E = RowStart(p, y, u, v);
    const std::int32_t* row = frame_.Row(y);
    int* out = fitted + static_cast<std::ptrdiff_t>(y) * frame_.width;
    for (int x = first; x <= last; ++x) {
      double m = std::round(p[3] * E);
      // Converting a NaN or an out-of-range double to int is undefined, so this test and the clamp
      // must come before the cast.
      if (!std::isfinite(m)) m = 0.0;
      out[x] = static_cast<int>(std::clamp(m, -2147483648.0, 2147483647.0));
      largest = std::max(largest, static_cast<int>(std::min(std::fabs(row[x] - m), 2147483647.0)));
      E *= factors[x];
    }
    count += last - first + 1;
  }
}

}  // namespace components::display
