// The profile widths of TResults (knife edge, variable aperture) and its
// region builders over the current frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "components/display/results/moments.h"
#include "components/display/results/profile_widths.h"
#include "components/display/results/regions.h"
#include "components/display/results/results.h"

namespace components::display {

void TResults::MajorMinorColumns() {
  // Profiles that the automatic aperture's first pass built over these
  // spans at this rotation.
  const bool built = profiles_rotation_ && *profiles_rotation_ == Results.Rotation.Value;
  profiles_rotation_.reset();
  const PixelFrame f = Pixels();
  if (!f.Measurable() || Results.ApertureTotal.Value < 0 || !built) {
    std::fill(std::begin(ProfileX), std::end(ProfileX), 0.0);
    std::fill(std::begin(ProfileY), std::end(ProfileY), 0.0);
  }
  if (!f.Measurable() || Results.ApertureTotal.Value < 0) return;
  const double centroid_x = Results.CentroidX.Value, centroid_y = Results.CentroidY.Value;
  const int cx = static_cast<int>(std::clamp(centroid_x, 0.0, f.width - 1.0));
  const int cy = static_cast<int>(std::clamp(centroid_y, 0.0, f.height - 1.0));
  const double rotation = Results.Rotation.Value;
  const ProfileCentres c = built ? ProfileLineCentres(f, rotation, cx, cy)
                                 : MajorMinorProfiles(f, Spans, rotation, cx, cy, ProfileX, ProfileY);
  ProfileXCentre = c.x;
  ProfileYCentre = c.y;
}

void TResults::KnifeEdge() {
  const double total = Results.ApertureTotal.Value;
  if (!(total > 0) || !Pixels().Measurable()) return;
  MajorMinorColumns();
  const double low = total * ClipLow, high = total * ClipHigh;
  // A level never reached (a clip level of 100 % or more, noise) stops at
  // the frame's last line, one at or below 0 at its first.
  const ProfileExtent lines = FrameLinesInProfiles(Pixels(), Results.Rotation.Value);
  auto width = [&](const double* profile, ProfileBins bins) {
    const KnifeCrossings k = FindKnifeCrossings(profile, low, high, bins);
    return (k.high - k.low) * Multiplier;
  };
  StoreProfileWidths(width(ProfileX, lines.x), width(ProfileY, lines.y));
  Results.Diameter.Value = (Results.BeamWidthX.Value + Results.BeamWidthY.Value) / 2;
}

void TResults::StoreProfileWidths(double across_x, double across_y) {
  // Neighbouring lines of a family are one pixel apart along a row or a
  // column, so 1 / sqrt(1 + t^2) apart across the beam.
  const double r = Results.Rotation.Value;
  const double t = std::abs(r) < std::numbers::pi / 4 ? std::tan(r) : 1 / std::tan(r);
  const double spacing = std::sqrt(1 + t * t);
  double wx = across_x / spacing, wy = across_y / spacing;
  // In units of the pixel's height.
  const double a = CurrentHeader->PixelHScale / CurrentHeader->PixelVScale;
  if (std::isfinite(a) && a > 0 && a != 1) {
    const double c = std::cos(r), s = std::sin(r);
    wx *= std::sqrt(a * a * c * c + s * s);
    wy *= std::sqrt(a * a * s * s + c * c);
  }
  Results.BeamWidthX.Value = wx;
  Results.BeamWidthY.Value = wy;
}

void TResults::VariableApertureWidth() {
  MajorMinorColumns();
  const PixelFrame f = Pixels();
  if (!f.Measurable()) return;
  // The slit grows about the centroid's place across each family's lines,
  // from the bin that holds it: a line's pixels lie within half a bin of
  // its offset. (With the azimuth on, that place is not the centroid's
  // column or row, and the bin of the centroid's pixel lies many bins off.)
  const double rotation = Results.Rotation.Value;
  const ProfilePosition at = PositionInProfiles(f, rotation, Results.CentroidX.Value, Results.CentroidY.Value);
  // A side that never holds its share (a background, or noise, weighs on
  // the other side of the centroid) stops at the frame's last line there.
  const ProfileExtent lines = FrameLinesInProfiles(f, rotation);
  const double half = Results.ApertureTotal.Value * 0.954 * 0.5;
  auto slit = [&](const double* profile, ProfileBins bins, double position) {
    if (!std::isfinite(position)) return 0.0;
    const double centre = std::floor(std::clamp(position, -1.0 * kProfileOrigin, 1.0 * kProfileBins) + 0.5);
    const double below = position - centre + 0.5, above = centre + 0.5 - position;
    const int bin = static_cast<int>(centre) + kProfileOrigin;
    return SlitHalfWidth(profile, bins, bin, below, half, -1) + SlitHalfWidth(profile, bins, bin, above, half, +1);
  };
  // Measured across the lines, as the knife edge is.
  StoreProfileWidths(slit(ProfileX, lines.x, at.x), slit(ProfileY, lines.y, at.y));
  Ellip();
  if (Results.Circular) VariableApertureDiameter();
}

std::string TResults::WidthDefinition(bool circular) const {
  // As Compute runs them: a width method overwrites the azimuth's second
  // moments, which overwrite the automatic aperture's knife edge.
  const auto percent = [](double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", fraction * 100);
    return std::string(text);
  };
  const std::string knife_edge = "knife edge " + percent(ClipLow) + "-" + percent(ClipHigh) + " %";
  if (BeamWidthMethod == beam_width_method::kKnifeEdge) return knife_edge;
  if (BeamWidthMethod == beam_width_method::kVariableAperture) return "variable aperture 95.4 %";
  if (AzimuthMode == azimuth_mode::kAlways || (AzimuthMode == azimuth_mode::kWhenNotRound && !circular))
    return "second moments";
  return AutoAperture ? knife_edge : "none";
}

void TResults::VariableApertureDiameter() {
  const PixelFrame f = Pixels();
  if (!f.Measurable()) return;
  const double target = Results.ApertureTotal.Value * 0.865;
  ApertureStruct circle;
  const double cx = Results.CentroidX.Value, cy = Results.CentroidY.Value;  // copies: packed fields
  circle.CenterXLoc = std::trunc(std::clamp(cx, 0.0, f.width - 1.0));
  circle.CenterYLoc = std::trunc(std::clamp(cy, 0.0, f.height - 1.0));
  const double wx = Results.BeamWidthX.Value, wy = Results.BeamWidthY.Value;
  const double smaller = wx < wy ? wx : wy;
  // A circle this wide covers the whole frame from any centre inside it.
  const int covering = 2 * (f.width + f.height) + 2;
  int d = smaller > 0 ? static_cast<int>(std::min(smaller, static_cast<double>(covering))) : 0;
  double sum = 0.0, previous = 0.0;
  bool has_previous = false;
  while (true) {
    circle.Major = d;
    GetCircleRegion(circle, Spans);
    sum = RegionSum(f, Spans);
    if (sum > target || d >= covering) break;
    previous = sum;
    has_previous = true;
    d += 2;
  }
  // The first circle already holding the target, or a target never held:
  // the diameter of the last circle.
  if (!has_previous || !(sum > target) || sum == previous) {
    Results.Diameter.Value = d;
    return;
  }
  Results.Diameter.Value = d - (sum - target) / (sum - previous);
}

void TResults::GetRegion(ApertureStruct& aperture, int spans[][2]) {
  if (CurrentHeader == nullptr) return;
  components::display::GetRegion(aperture, spans, CurrentHeader->Width, CurrentHeader->Height);
}

void TResults::GetEllipseRegion(ApertureStruct& aperture, int spans[][2]) {
  if (CurrentHeader == nullptr) return;
  components::display::GetEllipseRegion(aperture, spans, CurrentHeader->Width, CurrentHeader->Height);
}

void TResults::GetRectangleRegion(ApertureStruct& aperture, int spans[][2]) {
  if (CurrentHeader == nullptr) return;
  components::display::GetRectangleRegion(aperture, spans, CurrentHeader->Width, CurrentHeader->Height);
}

void TResults::GetCircleRegion(ApertureStruct& aperture, int spans[][2]) {
  if (CurrentHeader == nullptr) return;
  components::display::GetCircleRegion(aperture, spans, CurrentHeader->Width, CurrentHeader->Height);
}

}  // namespace components::display
