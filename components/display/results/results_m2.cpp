// The caustic fit of an M-squared run: a hyperbola per axis through the
// frames' widths against their table positions, outlier removal, and the
// ISO 11146 figures of the focused beam and of the laser behind it.
#include <cmath>
#include <numbers>

#include "components/display/results/results.h"
#include "numeric/caustic.h"

namespace components::display {

namespace {

// m2func also delivers the derivatives, which are dropped here. Parameters count from 1, hence
// four slots for three values.
double Curve(const double* a, double z) {
  double w = 0.0, dyda[4] = {};
  numeric::m2func(z, a, &w, dyda, 3);
  return w;
}

}  // namespace

void TResults::quick_fit(double* w, double* z, int n, double* a) {
  numeric::quick_fit(w, z, n, a, numeric::WaistStart::kRootOfMagnitude);
}

void TResults::m2fit(double* a, double* w, double* z, int n) {
  numeric::m2fit(a, w, z, n, numeric::FitWeighting::kAbsolute);
}

const VCLHeader* TResults::RunHeader(int i) const {
  // Null covers both a missing run and a gap in it; the loops below skip such entries.
  if (FrameArray == nullptr || FrameArray[i] == nullptr) return nullptr;
  return FrameArray[i]->GetHeader();
}

VCLHeader* TResults::RunHeader(int i) {
  if (FrameArray == nullptr || FrameArray[i] == nullptr) return nullptr;
  return FrameArray[i]->GetHeader();
}

// Fits both axes to the frames that are not excluded. On false, fit_x_ and fit_y_ keep the
// previous fit, although the width and position arrays may already be overwritten.
bool TResults::M2Calculation(int count) {
  if (count < 4) return false;
  ZOffset = RegUtil != nullptr ? RegUtil->ReadDouble("ZOffset", 0.0) : 0.0;
  if (!std::isfinite(ZOffset)) ZOffset = 0.0;
  int n = 0;
  // The fit arrays hold 100 frames: later frames take no part.
  for (int i = 1; i <= count && n < numeric::kMaxFitPoints; ++i) {
    const VCLHeader* h = RunHeader(i);
    if (h == nullptr || h->Exclude) continue;
    // n counts only the frames used, so the arrays have no gaps: with frame 3 excluded, frame 4
    // lands in entry 3.
    ++n;
    M2WidthX[n] = h->Results.BeamWidthX.WorldValue;
    M2WidthY[n] = h->Results.BeamWidthY.WorldValue;
    M2Z[n] = h->Results.ZLocation.WorldValue;
  }
  // Excluded frames count against this limit, so a run of five with one excluded is not fitted.
  if (n < 5) return false;
  // quick_fit supplies the starting parameters that m2fit then refines, so it has to come first on
  // each axis.
  quick_fit(M2WidthX, M2Z, n, fit_x_);
  m2fit(fit_x_, M2WidthX, M2Z, n);
  quick_fit(M2WidthY, M2Z, n, fit_y_);
  m2fit(fit_y_, M2WidthY, M2Z, n);
  return true;
}

// Must follow a successful M2Calculation, whose curves it compares with the widths. Deviations of
// 0.003, -0.004 and 0 give sqrt(0.000025 / 2) * 1000, about 3.5. With fewer than two frames the
// old deviations stay.
void TResults::M2Sigma(int count) {
  double sx = 0.0, sy = 0.0;
  int used = 0;
  for (int i = 1; i <= count; ++i) {
    const VCLHeader* h = RunHeader(i);
    if (h == nullptr || h->Exclude) continue;
    const double z = h->Results.ZLocation.WorldValue;
    const double dx = h->Results.BeamWidthX.WorldValue - Curve(fit_x_, z);
    const double dy = h->Results.BeamWidthY.WorldValue - Curve(fit_y_, z);
    sx += dx * dx;
    sy += dy * dy;
    ++used;
  }
  if (used < 2) return;
  sigma_x_ = std::sqrt(sx / (used - 1)) * 1000.0;
  sigma_y_ = std::sqrt(sy / (used - 1)) * 1000.0;
}

// Takes out the frame farthest from the curves, refits, and keeps it out only if the scatter drops
// enough; then it calls itself for the next one. The depth limit means at most five frames go per
// call from M2Process. The result is true on every path, so it says nothing about removal.
bool TResults::M2OutlierRemover(int count, int depth) {
  if (depth >= 5) return true;
  VCLHeader* worst = nullptr;
  double largest = 0.0;
  for (int i = 1; i <= count; ++i) {
    VCLHeader* h = RunHeader(i);
    if (h == nullptr || h->Exclude) continue;
    const double z = h->Results.ZLocation.WorldValue;
    const double rx = std::fabs(h->Results.BeamWidthX.WorldValue - Curve(fit_x_, z));
    const double ry = std::fabs(h->Results.BeamWidthY.WorldValue - Curve(fit_y_, z));
    // Both axes compete for one maximum, so a frame can go for a bad width in either. On a tie the
    // earlier frame stays chosen.
    if (rx > largest) largest = rx, worst = h;
    if (ry > largest) largest = ry, worst = h;
  }
  if (worst == nullptr) return true;
  double old_x = sigma_x_, old_y = sigma_y_;
  worst->Exclude = true;
  if (M2Calculation(count)) {
    M2Sigma(count);
    // A zero deviation would be a divisor below, so both are replaced.
    if (old_x == 0.0 || old_y == 0.0) old_x = old_y = 0.03;
    // A gain on one axis is enough. At a threshold of 0.3, a fall from 10 to 6.5 is 0.35 and the
    // frame stays out.
    if ((old_x - sigma_x_) / old_x > OutlierThreshold || (old_y - sigma_y_) / old_y > OutlierThreshold) {
      M2OutlierRemover(count, depth + 1);
      return true;
    }
  }
  // Only the flag is undone. The fit and deviations still belong to the trial without this frame,
  // so the caller has to compute them again.
  worst->Exclude = false;
  return true;
}

bool TResults::M2Process(int count, bool removeOutliers) {
  if (FrameArray != nullptr) Frame = FrameArray[1];
  bool ok = M2Calculation(count);
  if (ok) M2Sigma(count);
  if (ok && removeOutliers) {
    static constexpr double kThresholds[5] = {0.5, 0.4, 0.3, 0.2, 0.1};
    // A higher level removes frames more readily: level 1 asks for a 50 % drop, level 5 for 10 %.
    // Any other level leaves OutlierThreshold as set.
    if (OutlierLevel >= 1 && OutlierLevel <= 5) OutlierThreshold = kThresholds[OutlierLevel - 1];
    M2OutlierRemover(count, 0);
    // Refits with the final choice of frames, since the last trial may have been rejected.
    ok = M2Calculation(count);
    if (ok) M2Sigma(count);
  }
  if (!ok) return false;

  // Nanometres to millimetres: 632 becomes 0.000632. A waist of 0.1 with a divergence of 0.01 then
  // gives an M2 of about 1.24.
  const double lambda = WaveLength * 1e-6;
  M2Results.Laser.M2 = {std::numbers::pi * fit_x_[1] * fit_x_[2] / (4.0 * lambda),
                        std::numbers::pi * fit_y_[1] * fit_y_[2] / (4.0 * lambda)};
  M2ArtificialResults& art = M2Results.Artificial;
  art.WaistWidth = {fit_x_[1], fit_y_[1]};
  art.Divergence = {fit_x_[2], fit_y_[2]};
  art.WaistLocation = {fit_x_[3], fit_y_[3]};
  art.Rayleigh = {fit_x_[2] != 0.0 ? fit_x_[1] / fit_x_[2] : 0.0, fit_y_[2] != 0.0 ? fit_y_[1] / fit_y_[2] : 0.0};
  const double L = static_cast<double>(FocalLength) / StepsMM;

  const VCLHeader* focus = nullptr;
  // A measured width at the focus is used only when ZOffset is zero, and then from the first
  // included frame with kFlagFocal. Otherwise the width is read off the fitted curve at L.
  if (ZOffset == 0.0) {
    for (int i = 1; i <= count && focus == nullptr; ++i) {
      const VCLHeader* h = RunHeader(i);
      if (h != nullptr && !h->Exclude && (h->Flags & kFlagFocal) != 0) focus = h;
    }
  }
  if (focus != nullptr) {
    art.ComputeFocalWidth = false;
    art.FocalBeamWidth = {focus->Results.BeamWidthX.WorldValue, focus->Results.BeamWidthY.WorldValue};
  } else {
    art.ComputeFocalWidth = true;
    art.FocalBeamWidth = {Curve(fit_x_, L), Curve(fit_y_, L)};
  }

  M2LaserResults& laser = M2Results.Laser;
  // One axis of the laser behind the lens; a field whose input is missing
  // keeps its value.
  const auto axis = [&](double f, double z0, double m2, double& div, double& waist, double& location,
                        double& rayleigh) {
    // Each step feeds the next, so the order is fixed. For f 0.1, L 100, z0 101, M2 1.24 and 632
    // nm: div is 0.001, waist about 1, location about 100 + 10 * 10 * 1 = 200, and rayleigh about
    // 1000.
    if (L != 0.0) div = f / L;
    if (div > 0.0) waist = 4.0 * lambda * m2 / (std::numbers::pi * div);
    if (f != 0.0) location = L + (waist / f) * (waist / f) * (z0 - L);
    if (div != 0.0) rayleigh = waist / div;
  };
  // The copies start from the stored values, which is what a skipped step in `axis` leaves in
  // place.
  TDblPoint div = laser.Divergence, waist = laser.WaistWidth, location = laser.WaistLocation, rayleigh = laser.Rayleigh;
  axis(art.FocalBeamWidth.x, fit_x_[3], laser.M2.x, div.x, waist.x, location.x, rayleigh.x);
  axis(art.FocalBeamWidth.y, fit_y_[3], laser.M2.y, div.y, waist.y, location.y, rayleigh.y);
  laser.Divergence = div;
  laser.WaistWidth = waist;
  laser.WaistLocation = location;
  laser.Rayleigh = rayleigh;
  // The distance between the two waists over the mean Rayleigh range: locations 200 and 300 with
  // ranges of 1000 give 0.1.
  if (rayleigh.x + rayleigh.y != 0.0)
    laser.Astigmatism = std::fabs(location.x - location.y) / ((rayleigh.x + rayleigh.y) * 0.5);
  if (waist.x > 0.0 && waist.y > 0.0) laser.Asymmetry = std::max(waist.x, waist.y) / std::min(waist.x, waist.y);
  return true;
}

void TResults::M2RealTime(TVCLFrame<int>* frame) {
  // A zero x divergence is taken to mean that no run has been fitted, so there is nothing to scale
  // from.
  if (M2Results.Laser.Divergence.x == 0.0) {
    ClearM2Results();
    return;
  }
  const VCLHeader* h = frame != nullptr ? frame->GetHeader() : nullptr;
  if (h == nullptr) return;
  const double L = static_cast<double>(FocalLength) / StepsMM;
  const TDblPoint d{h->Results.BeamWidthX.WorldValue / L, h->Results.BeamWidthY.WorldValue / L};
  M2Results.DivergenceRealTime = d;
  const TDblPoint div = M2Results.Laser.Divergence, m2 = M2Results.Laser.M2;
  // Scales the run's M2 by the square of the divergence ratio: a live divergence 1.1 times the
  // run's gives 1.21 times its M2.
  M2Results.M2RealTime = {d.x * d.x * m2.x / (div.x * div.x), d.y * d.y * m2.y / (div.y * div.y)};
}

void TResults::ClearM2Results() { M2Results = M2ResultsStruct{}; }

}  // namespace components::display
