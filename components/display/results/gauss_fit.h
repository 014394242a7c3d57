// The two-dimensional Gaussian fit over a region: an elliptical Gaussian
// with its axes turned by a fixed azimuth, five parameters fitted by
// Levenberg-Marquardt steps. Parameter vectors hold P[1..5] = (x0, wx, A, y0,
// wy): the centre column, the 1/e² half-width along the turned x axis, the
// height, the centre row, the half-width along the turned y axis.
//
//   GaussFit fit(pixels, spans, rotation, threshold);
//   double p[6] = {0, cx, wx, peak, cy, wy}, work[6][6], alpha[6][6], chisq = 0, lambda = -1;
//   fit.mrqmin(p, work, alpha, chisq, lambda);   // first call initialises
//   while (...) fit.mrqmin(p, work, alpha, chisq, lambda);
//
// One object holds one fit's state; pixels at or below the threshold take no
// part.
#pragma once

#include "components/display/results/span_table.h"

namespace components::display {

class GaussFit {
 public:
  GaussFit(PixelFrame frame, const int (*spans)[2], double rotation, double threshold);

  // One step; lambda < 0 initialises.
  void mrqmin(double p[6], double work[6][6], double alpha[6][6], double& chisq, double& lambda);
  // alpha, beta and chi-square at p over the region; p's half-widths are
  // clamped into (0, twice the frame] first. Untouched when one is 0.
  void mrqcof(double p[6], double alpha[6][6], double beta[6], double& chisq);
  // factors[x] = E(x + 1) / E(x) along `row` for the columns of its span.
  void gfunc(const double p[6], int row, double* factors) const;
  // Full-pivot elimination of five unknowns; the coefficients are clamped
  // into 1e-100 .. 1e100 first.
  static void gaussj2(double a[6][6], double b[6][2]);
  // The model and its five derivatives at one point; nothing when a
  // half-width is 0.
  void fgauss(double x, double y, const double p[6], double& model, double d[6]) const;

  // Fills `fitted` (width x height, zero outside the region) with the model
  // rounded, and returns the largest |pixel - model| and the count of region
  // pixels.
  void Draw(const double p[6], int* fitted, int& largest, int& count) const;

 private:
  // E at the first column of the row's span.
  double RowStart(const double p[6], int row, double& u, double& v) const;

  PixelFrame frame_;
  const int (*spans_)[2];
  double c_, s_;
  double threshold_;
  double trial_[6] = {};
  double beta_[6] = {};
  double step_[6] = {};
  double chisq_old_ = 0.0;
  double factors_[kMaxFrameColumns + 1] = {};
};

}  // namespace components::display
