// The per-frame pipeline and the moment stages of TResults.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "components/display/results/moments.h"
#include "components/display/results/results.h"

namespace components::display {
namespace {

// Vertical over horizontal pixel size; a header without scales (a fresh one
// holds zeros) counts as square pixels rather than giving NaN results.
double ScaleRatio(double numerator, double denominator) {
  // A zero denominator gives NaN or infinity and a zero numerator gives 0. AzimuthAngle divides by
  // this ratio, so each of these falls back to 1.
  const double r = numerator / denominator;
  return std::isfinite(r) && r > 0 ? r : 1.0;
}

// 2.7 becomes 3.2 and is cut to 3. The clamp comes before the cast because casting a double beyond
// int's range is undefined, and NaN is tested first because a clamp would let it through.
int Rounded(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v + 0.5, -2.0e9, 2.0e9)); }

}  // namespace

PixelFrame TResults::Pixels() const {
  // An empty PixelFrame is not Measurable, which is how the stages below learn that there is
  // nothing to do.
  if (Frame == nullptr || CurrentHeader == nullptr) return {};
  PixelFrame f{Frame->GetData(), CurrentHeader->Width, CurrentHeader->Height};
  // A header changed by hand may claim more pixels than the block holds.
  const bool fits = static_cast<std::int64_t>(f.width) * f.height <= Frame->Capacity();
  return f.Measurable() && fits ? f : PixelFrame{};
}

// Works on the Frame member; the argument is ignored. The order matters: the region comes first,
// then the moments inside it, then the rotation and widths, and last the figures that read the
// final widths and centroid.
void TResults::Compute(TVCLFrame<int>* /*frame*/) {
  CurrentHeader = Frame != nullptr ? Frame->GetHeader() : nullptr;
  whole_frame_total_.reset();
  profiles_rotation_.reset();
  if (!Pixels().Measurable()) return;
  AperEndPointList();
  // The region's pass reads only the region when the automatic aperture has
  // just summed the whole frame: the sums are exact integers, so the total
  // is the same.
  if (whole_frame_total_) {
    FirstMomentOver(Outside::kKnown);
    // StoreFirstMoment has just written FrameTotal from a pass that left out the pixels outside
    // the region, so the saved whole-frame total must be put back after it.
    Results.FrameTotal.Value = *whole_frame_total_;
  } else {
    FirstMoment();
  }
  // With AutoAperture off, no stage has judged this frame's roundness yet, so Circular still holds
  // an earlier frame's answer here.
  if (AzimuthMode == azimuth_mode::kAlways || (AzimuthMode == azimuth_mode::kWhenNotRound && !Results.Circular)) {
    AzimuthAngle(false);
    Ellip();
  }
  // These widths replace those from AzimuthAngle, so Ellip runs again to keep ellipticity and
  // Circular in step with them.
  if (Results.ApertureTotal.Value > 0) {
    if (BeamWidthMethod == beam_width_method::kKnifeEdge) {
      KnifeEdge();
      Ellip();
    } else if (BeamWidthMethod == beam_width_method::kVariableAperture) {
      VariableApertureWidth();
      Ellip();
    }
  }
  Divergence();
  Bloom();
}

// Measures the whole frame first, then turns the centroid, rotation and widths found there into an
// ellipse and narrows Spans to it. With AutoAperture off, Spans stay on the whole frame.
void TResults::AperEndPointList() {
  const PixelFrame f = Pixels();
  if (!f.Measurable()) return;
  // Square pixels while the automatic aperture is measured.
  const double h_scale = CurrentHeader->PixelHScale;
  // This overwrites the frame's own header, so every return below has to restore h_scale.
  CurrentHeader->PixelHScale = CurrentHeader->PixelVScale;
  WholeFrameSpans(Spans, f.width, f.height);
  if (!AutoAperture) {
    CurrentHeader->PixelHScale = h_scale;
    return;
  }
  if (AzimuthMode != azimuth_mode::kAlways && AzimuthMode != azimuth_mode::kWhenNotRound) {
    // The rotation stays as it is until the knife edge below, which would
    // read the same rows again for its profiles: they are built now.
    StoreFirstMoment(FirstMomentAndProfiles(f, Spans, Results.Rotation.Value, ProfileX, ProfileY));
    profiles_rotation_ = Results.Rotation.Value;
  } else {
    FirstMoment();
  }
  // Spans still cover the whole frame here, so this is the true frame total.
  whole_frame_total_ = Results.FrameTotal.Value;
  if (!(Results.ApertureTotal.Value > 0)) {
    CurrentHeader->PixelHScale = h_scale;
    profiles_rotation_.reset();
    return;
  }
  if (AzimuthMode == azimuth_mode::kAlways || AzimuthMode == azimuth_mode::kWhenNotRound) {
    AzimuthAngle(true);
    if (AzimuthMode == azimuth_mode::kWhenNotRound) {
      // A trial measurement along the rotated axes, made only to judge roundness. If the beam is
      // round the rotation goes back to 0, and the KnifeEdge below measures again along the
      // frame's axes.
      KnifeEdge();
      Ellip();
      if (Results.Circular) Results.Rotation.Value = 0;
    }
  }
  KnifeEdge();
  // The profiles cover the whole frame. A later KnifeEdge from Compute has to measure the narrowed
  // region, so it must not find them marked as current.
  profiles_rotation_.reset();
  Aperture.DrawShape = draw_shape::kEllipse;
  Aperture.CenterXLoc = Results.CentroidX.Value;
  Aperture.CenterYLoc = Results.CentroidY.Value;
  // With the default multiplier of 2.0, a width of 40 gives a Major of 80.
  Aperture.Major = Results.BeamWidthX.Value * AutoApertureMult;
  Aperture.Minor = Results.BeamWidthY.Value * AutoApertureMult;
  Aperture.Rotation = Results.Rotation.Value;
  CurrentHeader->PixelHScale = h_scale;
  // Without two positive axes Spans keep the whole frame, and the next pass measures that.
  if (Aperture.Major > 0 && Aperture.Minor > 0) GetRegion(Aperture, Spans);
}

void TResults::FirstMoment() { FirstMomentOver(Outside::kSum); }

void TResults::FirstMomentOver(Outside outside) {
  const PixelFrame f = Pixels();
  if (!f.Measurable()) return;
  StoreFirstMoment(FirstMomentPass(f, Spans, outside));
}

void TResults::StoreFirstMoment(const FirstMomentSums& s) {
  const PixelFrame f = Pixels();
  Results.FrameTotal.Value = s.outside + s.inside;
  Results.ApertureTotal.Value = s.inside;
  Results.Peak.Value = s.peak;
  Results.PeakLocX.Value = s.peak_x;
  Results.PeakLocY.Value = s.peak_y;
  Results.Valley.Value = s.valley;
  Results.ValleyLocX.Value = s.valley_x;
  Results.ValleyLocY.Value = s.valley_y;
  // With a zero sum the centroid keeps its former value instead of becoming NaN; the clamp below
  // still applies to it.
  if (s.inside != 0) {
    Results.CentroidX.Value = s.sum_x / s.inside;
    Results.CentroidY.Value = s.sum_y / s.inside;
  }
  const double cx = Results.CentroidX.Value, cy = Results.CentroidY.Value;  // copies: packed fields
  // Sums of mixed sign can put the quotient outside the frame: sum_x 14 over a total of 1 gives
  // 14, which a frame ten pixels wide limits to 9.
  Results.CentroidX.Value = std::clamp(cx, 0.0, f.width - 1.0);
  Results.CentroidY.Value = std::clamp(cy, 0.0, f.height - 1.0);
}

// Needs the total, peak and centroid from a first-moment pass. Pixels above the threshold set the
// rotation, while all pixels in the region set the widths and the diameter.
void TResults::AzimuthAngle(bool useThreshold) {
  const PixelFrame f = Pixels();
  const double n = Results.ApertureTotal.Value;
  if (!f.Measurable() || !(n > 0)) return;
  const std::int32_t threshold = useThreshold ? Rounded(Results.Peak.Value * 0.135) : -32768;
  const AzimuthSums s = AzimuthPass(f, Spans, Results.CentroidX.Value, Results.CentroidY.Value, threshold);
  const double k = ScaleRatio(CurrentHeader->PixelVScale, CurrentHeader->PixelHScale);
  struct Normalised {
    double xx, yy, xy;
  };
  // Brings columns to the row pitch: with pixels twice as tall as wide k is 2, so xx is divided by
  // 4 and xy by 2. Dividing `above` by the full total does not disturb the angle, which depends
  // only on a ratio.
  auto normalise = [&](const SecondSums& m) { return Normalised{m.xx / (k * k * n), m.yy / n, m.xy / (k * n)}; };
  const Normalised above = normalise(s.above), all = normalise(s.all);
  if (above.xx != above.yy) {
    double phi = -0.5 * std::atan(2 * above.xy / (above.xx - above.yy));
    // atan covers only half the directions, so a beam longer in y needs a quarter turn. For xx 1,
    // yy 3, xy 1 the first value is pi/8, and subtracting pi/2 gives -3pi/8, along the long axis.
    if (!(above.xx - above.yy > 0)) phi += above.xy > 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    Results.Rotation.Value = phi;
  }
  if (all.xx == all.yy) return;
  // gamma gives dx the larger root when xx exceeds yy, and dy otherwise. For xx 9, yy 4, xy 0, r
  // is 5 and the widths are 12 and 8, four times the standard deviations 3 and 2.
  const double gamma = all.xx - all.yy > 0 ? 1.0 : -1.0;
  const double diff = all.xx - all.yy;
  const double r = std::sqrt(diff * diff + 4 * all.xy * all.xy);
  auto width = [](double radicand) { return radicand > 0 ? 2 * std::numbers::sqrt2 * std::sqrt(radicand) : 0.0; };
  const double dx = width(all.xx + all.yy + gamma * r);
  const double dy = width(all.xx + all.yy - gamma * r);
  Results.Diameter.Value = std::sqrt(dx * dx + dy * dy) / std::numbers::sqrt2;
  // Beyond 45 degrees the two swap, so that BeamWidthX stays the width along the axis at Rotation.
  const bool near_x_axis = std::abs(Results.Rotation.Value) < std::numbers::pi / 4;
  Results.BeamWidthX.Value = near_x_axis ? dx : dy;
  Results.BeamWidthY.Value = near_x_axis ? dy : dx;
}

// Widths of 100 and 90 give ellipticity 0.9, eccentricity about 0.436 and a round beam. If either
// width is not positive, all three results, Circular included, keep their values.
void TResults::Ellip() {
  const double x = Results.BeamWidthX.Value, y = Results.BeamWidthY.Value;
  if (!(x > 0 && y > 0)) return;
  const double large = x > y ? x : y;
  const double small = x > y ? y : x;
  Results.Ellipticity.Value = small / large;
  Results.Eccentricity.Value = std::sqrt(large * large - small * small) / large;
  Results.Circular = Results.Ellipticity.Value >= 0.87;
}

void TResults::Divergence() {
  if (CurrentHeader == nullptr || StepsMM <= 0 || !(FocalLength > 0)) return;
  // Each step of CaptureResolution doubles the pixel size; the clamp keeps the power finite and
  // above zero.
  const double binning = std::ldexp(1.0, std::clamp(CurrentHeader->CaptureResolution, -60, 60));
  // The defaults, 500 steps at 50 per millimetre, give 10 mm. A width of 100 at scale 10 and
  // CaptureResolution 1 then yields 100 * 10 * 2 * 0.001 / 10 = 0.2.
  const double focal_mm = FocalLength / StepsMM;
  Results.DivergenceX.Value = Results.BeamWidthX.Value * CurrentHeader->PixelHScale * binning * 0.001 / focal_mm;
  Results.DivergenceY.Value = Results.BeamWidthY.Value * CurrentHeader->PixelVScale * binning * 0.001 / focal_mm;
}

void TResults::Bloom() {
  const PixelFrame f = Pixels();
  if (!f.Measurable()) return;
  // Ten columns from c - 5, moved inside the frame at either edge (and cut
  // to the frame when it is narrower); ten rows at the top and the bottom.
  const int c = std::max(Rounded(Results.CentroidX.Value), 5);
  // In a frame 100 wide with c at 97, the window would start at 92; it moves back to 90 and ends
  // at 99.
  const int first = std::max(0, std::min(c - 5, f.width - 10));
  const int last = std::min(f.width - 1, first + 9);
  const int rows = std::min(10, f.height);
  auto window_sum = [&](int top) {
    std::int64_t sum = 0;  // 64 bits: a hundred bright pixels overflow 32
    for (int y = top; y < top + rows; ++y) {
      const std::int32_t* p = f.Row(y);
      for (int x = first; x <= last; ++x) sum += p[x];
    }
    return static_cast<double>(sum) * 0.01;
  };
  Results.BloomingTop.Value = window_sum(0);
  Results.BloomingBottom.Value = window_sum(f.height - rows);
}

// Relies on the total, centroid and rotation already stored. The two widths change together or not
// at all: a uu of 25 gives a width of 20, but only if vv is positive too.
void TResults::SecondMoment() {
  const PixelFrame f = Pixels();
  const double n = Results.ApertureTotal.Value;
  if (!f.Measurable() || !(n > 0)) return;
  const RotatedSums s =
      RotatedPass(f, Spans, Results.CentroidX.Value, Results.CentroidY.Value, -Results.Rotation.Value);
  const double uu = s.uu / n, vv = s.vv / n;
  if (uu > 0 && vv > 0) {
    Results.BeamWidthX.Value = 4 * std::sqrt(uu);
    Results.BeamWidthY.Value = 4 * std::sqrt(vv);
  }
  if (s.r3 > 0 && s.r1 > 0) Results.Diameter.Value = 2 * std::numbers::sqrt2 * std::sqrt(s.r3 / s.r1);
}

}  // namespace components::display
