/*
 * Fits the curve w(z) = sqrt(k1^2 + k2^2 (z - k3)^2) to the x and y widths of a run's frames and
 * turns the parameters into results. M2Process drives the steps: settings, fit, scatter, optional
 * outlier removal, then the results. The steps share kx, ky and ArtificialSigma, so the scatter
 * must be taken after the fit it describes. Outlier removal works through the Exclude flag in the
 * frame headers, which outlasts the call.
 */
#include "morvane/caustic/caustic_fit.h"

#include <cmath>
#include <optional>

#include "morvane/caustic/caustic_start.h"
#include "morvane/caustic/fit_settings.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/caustic/m2_results.h"
#include "numeric/caustic.h"

namespace morvane {
namespace {

// The most frames one M2Process removes.
constexpr int kMaxRemoved = 5;

// The fitted width at z.
double Fitted(const double* k, double z) { return std::sqrt(k[1] * k[1] + k[2] * k[2] * (z - k[3]) * (z - k[3])); }

bool FiniteParameters(const double* a) { return std::isfinite(a[1]) && std::isfinite(a[2]) && std::isfinite(a[3]); }

}  // namespace

// Fits into local arrays and copies them only when both axes are finite, so a false return leaves
// kx and ky as they were. M2OutlierRemover relies on this.
bool CausticFit::M2Calculation(CausticRun& run, int frames) {
  if (frames < 5) return false;
  const CausticPoints points = CollectPoints(run, frames);
  // Fewer points than frames may be collected, so the minimum is checked again.
  if (points.n < 5) return false;
  const numeric::FitWeighting weighting =
      FWeightedM2Fit ? numeric::FitWeighting::kRelative : numeric::FitWeighting::kAbsolute;
  double ax[4] = {}, ay[4] = {};
  quick_fit(points.wx, points.z, points.n, ax);
  numeric::m2fit(ax, points.wx, points.z, points.n, weighting);
  quick_fit(points.wy, points.z, points.n, ay);
  numeric::m2fit(ay, points.wy, points.z, points.n, weighting);
  if (!FiniteParameters(ax) || !FiniteParameters(ay)) return false;
  for (int i = 1; i <= 3; ++i) {
    kx[i] = ax[i];
    ky[i] = ay[i];
  }
  return true;
}

void CausticFit::M2Sigma(CausticRun& run, int frames) {
  int m = 0;
  double sum_x = 0.0, sum_y = 0.0;
  ForEachFitFrame(run, frames, [&](const FitFrame& f) {
    const double dx = f.wx - Fitted(kx, f.z), dy = f.wy - Fitted(ky, f.z);
    sum_x += dx * dx;
    sum_y += dy * dy;
    ++m;
  });
  // One frame would divide by zero; the earlier ArtificialSigma then stays.
  if (m < 2) return;
  ArtificialSigma = TDblPoint(1000.0 * std::sqrt(sum_x / (m - 1)), 1000.0 * std::sqrt(sum_y / (m - 1)));
}

// Each call tries the worst frame and recurses only if dropping it helped. The return value is
// true in every case and does not tell whether a frame was removed.
bool CausticFit::M2OutlierRemover(CausticRun& run, int frames, int removed) {
  if (removed >= kMaxRemoved) return true;
  // The worst frame: strictly larger deviations win, so the earliest frame wins
  // a tie, and x (tested first) a tie with y.
  double largest = 0.0;
  std::optional<FitFrame> worst;
  bool by_y = false;
  ForEachFitFrame(run, frames, [&](const FitFrame& f) {
    const double dx = std::fabs(f.wx - Fitted(kx, f.z)), dy = std::fabs(f.wy - Fitted(ky, f.z));
    if (dx > largest) {
      largest = dx;
      worst = f;
      by_y = false;
    }
    if (dy > largest) {
      largest = dy;
      worst = f;
      by_y = true;
    }
  });
  if (!worst) return true;

  // Copied now because M2Sigma overwrites the member after the refit.
  TDblPoint before = ArtificialSigma;
  worst->header->Exclude = true;
  DiagLine("\n\tremove %d", by_y ? -worst->frame : worst->frame);
  if (!M2Calculation(run, frames)) {
    worst->header->Exclude = false;
    return true;
  }
  M2Sigma(run, frames);
  if (before.x == 0.0 || before.y == 0.0) before = TDblPoint(0.03, 0.03);
  // The change is a fraction of the earlier scatter: from 2.0 to 1.5 gives 0.25. It is negative
  // when the scatter grows.
  const double change_x = (before.x - ArtificialSigma.x) / before.x;
  const double change_y = (before.y - ArtificialSigma.y) / before.y;
  DiagLine("\n\tx delta %.3f", change_x);
  if (change_x > SigmaChange) DiagLine("\n\tremove it");
  DiagLine("\n\ty delta %.3f", change_y);
  if (change_y > SigmaChange) DiagLine("\n\tremove it");
  if (change_x > SigmaChange || change_y > SigmaChange) {
    M2OutlierRemover(run, frames, removed + 1);
  } else {
    // Only the flag is restored here; kx, ky and ArtificialSigma still describe the fit without
    // this frame until M2Process fits again.
    worst->header->Exclude = false;
  }
  return true;
}

bool CausticFit::M2Process(CausticRun& run, int frames, bool removeOutliers, M2ResultsStruct& results) {
  // Must come first, since the fit reads the weighting and the outlier test reads SigmaChange.
  RefreshFitSettings(SigmaChange, FWeightedM2Fit);
  const bool ok = M2Calculation(run, frames);
  if (!ok) return false;
  M2Sigma(run, frames);
  if (removeOutliers) {
    M2OutlierRemover(run, frames, 0);
    // The final parameters and scatter cover every frame that was restored.
    M2Calculation(run, frames);
    M2Sigma(run, frames);
  }
  std::optional<TDblPoint> measured_focal_width;
  const std::optional<FocalFrame> focal = FindFocalFrame(run, frames);
  if (run.m2.FittedDivergence == 0 && focal && (focal->flagged || focal->distance == 0)) {
    measured_focal_width = TDblPoint(focal->frame.wx, focal->frame.wy);
  }
  FillM2Results(kx, ky, frames, run.m2, run.scales, measured_focal_width, results);
  return true;
}

}  // namespace morvane
