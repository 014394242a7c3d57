/*
 * Turns a fit, a camera window and an aperture into what a run does at a table position, with no
 * state of its own. ZoneOf places the position against the fitted waists, CheckBeamFit grades how
 * an aperture sits in the frame, and ReactionFor maps that zone and grade to an action.
 * ShrinkRunAperture stands apart from this chain and rewrites the caller's aperture.
 */
#include "morvane/m2/runs/run_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane::m2 {
namespace {

// Camera windows at least this wide halve the square only while it stays
// well above a sixteenth of the window.
constexpr int kWideWindow = 900;

struct Axis {
  double w;   // fitted width at z
  double w0;  // waist width
};

Axis AxisAt(double z, double w0, double theta, double z0) {
  // The width is a hyperbola in z: a waist of 3 with distance times divergence of 4 gives 5, a
  // ratio of 1.67, which is past sqrt(2) but still under 2.
  return Axis{std::sqrt((z - z0) * (z - z0) * theta * theta + w0 * w0), w0};
}

}  // namespace

int ZoneOf(const M2ResultsStruct& fit, double z) {
  if (fit.Laser.M2.x == 0 && fit.Laser.M2.y == 0) return 1;
  const auto& a = fit.Artificial;
  const Axis x = AxisAt(z, a.WaistWidth.x, a.Divergence.x, a.WaistLocation.x);
  const Axis y = AxisAt(z, a.WaistWidth.y, a.Divergence.y, a.WaistLocation.y);
  const double root2 = std::numbers::sqrt2;
  // The ratio reaches sqrt(2) exactly where distance times divergence equals the waist width.
  const bool near = root2 * x.w0 > x.w || root2 * y.w0 > y.w;
  if (z < a.WaistLocation.x || z < a.WaistLocation.y) return near ? 2 : 1;
  if (near) return 3;
  if (2 * x.w0 > x.w || 2 * y.w0 > y.w) return 4;
  return 5;
}

RunWindow RunWindowOf(const CameraSpecialStruct& special, int resolution) {
  // Shifting an int by a negative count or by its full width is undefined, hence the clamp.
  const int shift = std::clamp(resolution, 0, 30);
  return RunWindow{special.HorizontalSize >> shift, special.VerticalSize >> shift};
}

void ShrinkRunAperture(ApertureStruct& aperture, const CameraSpecialStruct& special, int resolution, double largerWidth,
                       double fraction, TDblPoint centroid) {
  const RunWindow window = RunWindowOf(special, resolution);
  aperture.DrawShape = morvane::draw_shape::kRectangle;
  aperture.Major = window.width;
  aperture.Minor = window.height;
  aperture.CenterXLoc = aperture.Major / 2;
  aperture.CenterYLoc = aperture.Minor / 2;
  aperture.Rotation = 0;
  const double larger = std::max(window.width, window.height);

  // A dark frame measures no width: nothing to shrink around. Each pass
  // must make the aperture smaller, or the loop ends (a square of 1 stays 1).
  while (largerWidth > 0 && std::min(+aperture.Major, +aperture.Minor) * fraction > largerWidth) {
    double side = 0;
    if (aperture.Major == window.width) {
      // For a 1024 by 768 window, width 50 and fraction 0.25, the sides go 512, 256, 128 and stop
      // there, as 128 * 0.25 is no longer above 50.
      side = std::trunc(larger * 0.5 + 0.5);
    } else if (special.HorizontalSize < kWideWindow || larger * 0.0625 < aperture.Major * 0.5 + 10) {
      side = std::trunc(aperture.Major * 0.5 + 0.5);
    } else {
      break;
    }
    // In a 400 by 800 window the first square is 400, still equal to the window's width, so the
    // next pass computes 400 again and only this test ends the loop.
    if (side == aperture.Major && side == aperture.Minor) break;
    aperture.DrawShape = morvane::draw_shape::kSquare;
    aperture.Major = aperture.Minor = side;
  }
  if (window.width > aperture.Major) {
    aperture.CenterXLoc = centroid.x;
    aperture.CenterYLoc = centroid.y;
  }
}

BeamFit CheckBeamFit(const ApertureStruct& autoAperture, POINT size) {
  const auto leaves = [&](double scale) {
    const double half_x = autoAperture.Major / 2 * scale;
    const double half_y = autoAperture.Minor / 2 * scale;
    const double left = autoAperture.CenterXLoc - half_x, right = autoAperture.CenterXLoc + half_x;
    const double top = autoAperture.CenterYLoc - half_y, bottom = autoAperture.CenterYLoc + half_y;
    struct Sides {
      bool left, right, top, bottom;
    };
    return Sides{left<0, right> size.x, top<0, bottom> size.y};
  };
  const auto full = leaves(1.0);
  // Tested first because an aperture of 1100 centred in a frame of 1000 has an inner box that
  // fits, and would otherwise pass as slightly misaligned.
  if ((full.left && full.right) || (full.top && full.bottom)) return BeamFit::kTooBig;
  const auto inner = leaves(0.75);
  if (inner.left || inner.right || inner.top || inner.bottom) return BeamFit::kSeverelyMisaligned;
  if (full.left || full.right || full.top || full.bottom) return BeamFit::kSlightlyMisaligned;
  return BeamFit::kAccepted;
}

FitReaction ReactionFor(int zone, BeamFit fit) {
  if (fit == BeamFit::kAccepted || zone < 1 || zone > 5) return {};
  // The diagnostic texts count differently from the cases: 2 and 3 both print as zone 2, 4 prints
  // as 3, and 5 as 4.
  switch (zone) {
    case 1:
      if (fit == BeamFit::kTooBig) return {FitAction::kSkip, "\nZone 1 Too big == SKIP"};
      if (fit == BeamFit::kSeverelyMisaligned) return {FitAction::kAskSevere};
      return {FitAction::kSkip, "\nZone 1 Minor misalign == SKIP"};
    case 2:
    case 3:
      if (fit == BeamFit::kTooBig) return {FitAction::kRetry, "\nZone 2 Too big == RETRY"};
      if (fit == BeamFit::kSeverelyMisaligned) return {FitAction::kAskSevereEnd};
      return {FitAction::kAskSlight};
    case 4:
      if (fit == BeamFit::kTooBig) {
        return {FitAction::kRetryOnce, "\nZone 3 Too big == RETRY once", "\nZone 3 Too big == END"};
      }
      if (fit == BeamFit::kSeverelyMisaligned) {
        return {FitAction::kRetryOnce, "\nZone 3 Severe misalign == RETRY once", "\nZone 3 Severe misalign == END"};
      }
      return {FitAction::kAskSlight};
    // The guard above leaves only zone 5 for this branch.
    default:
      if (fit == BeamFit::kTooBig) return {FitAction::kEnd, "\nZone 4 Too big == END"};
      if (fit == BeamFit::kSeverelyMisaligned) return {FitAction::kEnd, "\nZone 4 Severe misalign == END"};
      return {FitAction::kEnd, "\nZone 4 Minor misalign == END"};
  }
}

}  // namespace morvane::m2
