/*
 * Scales the beam's pixel widths by the binned pitch, brings the lens or separation distance into
 * the same unit, and takes the arctangent of their ratio. Diverg reads the widths, and for the far
 * field the rotation, from the results record, so both must be set before it runs.
 */
#include "morvane/measure/divergence.h"

#include <cmath>

namespace morvane {

double MetresToPixelUnits(int pixel_units) {
  switch (pixel_units) {
    case pixel_units::kPixels:
    case pixel_units::kMicrometres:
    case pixel_units::kMilliradians:
      return 1000000.0;
    case pixel_units::kMillimetres:
      return 1000.0;
    case pixel_units::kCentimetres:
      return 100.0;
    case pixel_units::kMetres:
      return 1.0;
    case pixel_units::kInches:
      return 39.369923740457715;
    case pixel_units::kMils:
      return 39369.923740457714;
    default:
      return 0.0;
  }
}

void Diverg(const CameraStruct& camera, int capture_resolution, const ComputationsStruct& comp,
            ResultsStruct& results) {
  const double binning = std::ldexp(1.0, capture_resolution);
  const double hs = camera.PixelHScale * binning, vs = camera.PixelVScale * binning;
  const double factor = MetresToPixelUnits(camera.PixelUnits);
  const TDblPoint w = results.Quant.BeamWidth;
  if (comp.DivergenceMethod == divergence_method::kFocalLength) {
    const double L = comp.FocalLength * factor;
    // Zero comes from a zero focal length or an unknown unit's factor of 0.
    if (L == 0.0) {
      results.Divergence = TDblPoint(-1.0, -1.0);
      return;
    }
    results.Divergence = TDblPoint(std::atan(w.x * hs / L) * 1000.0, std::atan(w.y * vs / L) * 1000.0);
    return;
  }
  const double L = comp.Separation * factor;
  // An unknown pixel unit makes L 0 as well: no divergence, as with method 0.
  if (!(comp.Separation > 0.0) || L == 0.0) {
    results.Divergence = TDblPoint(-1.0, -1.0);
    return;
  }
  const double r = results.Ellip.Rotation * 3.141592653589793 / 180.0;
  // Each width is split along columns and rows so that unequal pitches scale separately; with
  // equal pitches the rotation cancels out.
  const double d1 = std::sqrt(std::pow(w.x * std::cos(r) * hs, 2) + std::pow(w.x * std::sin(r) * vs, 2));
  const double d2 = std::sqrt(std::pow(w.y * std::sin(r) * hs, 2) + std::pow(w.y * std::cos(r) * vs, 2));
  // Reference diameters are in the pitch's unit. Half the growth gives the half angle, doubled by
  // 2000: 2 mm over 1000 mm gives about 2 mrad.
  results.Divergence = TDblPoint(std::atan((d1 - comp.XReferenceDiameter) * 0.5 / L) * 2000.0,
                                 std::atan((d2 - comp.YReferenceDiameter) * 0.5 / L) * 2000.0);
}

}  // namespace morvane
