/*
 * Derives the beam figures of both axes from the fit parameters and writes them to the results
 * record. FillM2Results converts the settings to millimetres, FitAxis works out each axis alone,
 * and the figures that compare the axes follow. A figure that cannot be computed travels as an
 * empty optional, so whatever depends on it drops out too and Put leaves the old value in the
 * record. Units change only at the write, so the formulas see millimetres and radians throughout.
 */
#include "morvane/caustic/m2_results.h"

#include <algorithm>
#include <cmath>

namespace morvane {
namespace {

constexpr double kPi = 3.141592653589793;

using Figure = std::optional<double>;

// A figure that is not a finite number is no figure.
Figure Finite(double value) { return std::isfinite(value) ? Figure(value) : std::nullopt; }

// This fit's figures of one axis, each absent when it could not be computed.
struct Axis {
  double waist = 0.0, divergence = 0.0, location = 0.0;  // the fit, mm and rad
  Figure m2, bpp, rayleigh, focal_width;
  Figure laser_divergence, laser_waist, laser_rayleigh, laser_location;
};

Axis FitAxis(const double* k, double lambda, double f, const Figure& measured_focal_width, const M2Struct& m2) {
  Axis a;
  // Only the squares enter the model: the fit may end on negative values.
  a.waist = std::fabs(k[1]);
  a.divergence = std::fabs(k[2]);
  a.location = k[3];
  // With a waist of 0.5 mm, a full divergence of 0.01 rad and 0.001064 mm wavelength this gives
  // about 3.69; the product below is then 0.00125 mm x rad, a quarter of waist times divergence.
  a.m2 = Finite(kPi * a.waist * a.divergence / (4.0 * lambda));
  if (a.m2) a.bpp = Finite(*a.m2 * lambda / kPi);
  // A zero divergence yields a present figure of 0, not an absent one, so the lens step below
  // still runs.
  a.rayleigh = a.divergence != 0.0 ? Finite(a.waist / a.divergence) : Figure(0.0);
  // A measured width also carries on into the laser's divergence, waist and Rayleigh length, while
  // M2 stays that of the fit.
  a.focal_width =
      measured_focal_width
          ? measured_focal_width
          : Finite(std::sqrt(a.waist * a.waist + a.divergence * a.divergence * (f - a.location) * (f - a.location)));
  // Through the lens: the focal-plane width over the focal length is the
  // laser's far-field divergence.
  if (f != 0.0 && a.focal_width) a.laser_divergence = Finite(*a.focal_width / f);
  if (a.laser_divergence && *a.laser_divergence > 0.0 && a.m2) {
    a.laser_waist = Finite(4.0 * lambda * *a.m2 / (kPi * *a.laser_divergence));
  }
  if (a.laser_divergence && *a.laser_divergence != 0.0 && a.laser_waist) {
    a.laser_rayleigh = Finite(*a.laser_waist / *a.laser_divergence);
  }
  // Thin-lens imaging of the waist. With f = 320, a waist at 330 and a Rayleigh length of 50, d is
  // 10, D is 2600 and the laser waist lies about 713.8 mm from the lens.
  if (a.rayleigh) {
    const double d = a.location - f;
    const double D = d * d + *a.rayleigh * *a.rayleigh;
    // The waist's distance in front of the lens.
    if (D != 0.0) a.laser_location = Finite(f * f * d / D + f);
  }
  // With a laser position set, the distance is counted from the laser instead: 1000 - 713.8 - 10
  // gives 276.2 for a lens at 500 steps and 50 steps per mm.
  if (a.laser_location && m2.LaserLocation != 0.0) {
    const double lens = m2.StepsMM != 0 ? double(m2.ZLens) / m2.StepsMM : 0.0;
    a.laser_location = Finite((m2.LaserLocation - *a.laser_location) - lens);
  }
  return a;
}

// Waist separation over the mean Rayleigh length: waists at 300 and 310 with lengths 40 and 60
// give 10 / 50 = 0.2.
Figure Astigmatism(const Figure& location_x, const Figure& location_y, const Figure& rayleigh_x,
                   const Figure& rayleigh_y) {
  if (!location_x || !location_y || !rayleigh_x || !rayleigh_y || *rayleigh_x + *rayleigh_y == 0.0) {
    return std::nullopt;
  }
  return Finite(std::fabs(*location_x - *location_y) / (0.5 * (*rayleigh_x + *rayleigh_y)));
}

// The larger over the smaller, so the result is at least 1 whichever axis is wider.
Figure Asymmetry(const Figure& x, const Figure& y) {
  if (!x || !y || !(*x > 0.0) || !(*y > 0.0)) return std::nullopt;
  return Finite(std::max(*x, *y) / std::min(*x, *y));
}

Figure Scaled(const Figure& value, bool scale) { return value && scale ? Finite(*value * 1000.0) : value; }

// Each axis is written on its own, so a missing x does not hold back y.
void Put(TDblPoint& point, const Figure& x, const Figure& y) {
  if (x) point.x = *x;
  if (y) point.y = *y;
}

}  // namespace

void FillM2Results(const double* kx, const double* ky, int frames, const M2Struct& m2, PixelScales scales,
                   const std::optional<TDblPoint>& measured_focal_width, M2ResultsStruct& results) {
  // Nanometres to millimetres: 1064 becomes 0.001064.
  const double lambda = m2.WaveLength * 1e-6;
  const double f = m2.StepsMM != 0 ? double(m2.FocalLength) / m2.StepsMM : 0.0;
  // A measured width that is not finite becomes absent, and that axis falls back to the fitted
  // width.
  const Figure measured_x = measured_focal_width ? Finite(measured_focal_width->x) : std::nullopt;
  const Figure measured_y = measured_focal_width ? Finite(measured_focal_width->y) : std::nullopt;
  const Axis x = FitAxis(kx, lambda, f, measured_x, m2);
  const Axis y = FitAxis(ky, lambda, f, measured_y, m2);

  M2ResultsStruct::ArtificialResultStruct& art = results.Artificial;
  M2ResultsStruct::LaserPropertyStruct& laser = results.Laser;
  Put(laser.M2, x.m2, y.m2);
  Put(laser.BPP, x.bpp, y.bpp);
  art.NumberOfFrames = frames;
  Put(art.Divergence, Scaled(x.divergence, true), Scaled(y.divergence, true));
  Put(art.WaistLocation, x.location, y.location);
  Put(art.Rayleigh, x.rayleigh, y.rayleigh);
  art.ComputeFocalWidth = !measured_focal_width.has_value();
  if (const Figure v = Astigmatism(x.location, y.location, x.rayleigh, y.rayleigh)) art.Astigmatism = *v;
  if (const Figure v = Asymmetry(x.waist, y.waist)) art.Asymmetry = *v;

  Put(laser.Rayleigh, x.laser_rayleigh, y.laser_rayleigh);
  Put(laser.WaistLocation, x.laser_location, y.laser_location);
  if (const Figure v = Astigmatism(x.laser_location, y.laser_location, x.laser_rayleigh, y.laser_rayleigh)) {
    laser.Astigmatism = *v;
  }
  if (const Figure v = Asymmetry(x.laser_waist, y.laser_waist)) laser.Asymmetry = *v;

  // Widths to micrometres where the pixel scale is known, divergences to
  // milliradians.
  Put(art.WaistWidth, Scaled(x.waist, scales.sx > 0.0), Scaled(y.waist, scales.sy > 0.0));
  Put(art.FocalBeamWidth, Scaled(x.focal_width, scales.sx > 0.0), Scaled(y.focal_width, scales.sy > 0.0));
  Put(laser.WaistWidth, Scaled(x.laser_waist, scales.sx > 0.0), Scaled(y.laser_waist, scales.sy > 0.0));
  Put(laser.Divergence, Scaled(x.laser_divergence, true), Scaled(y.laser_divergence, true));
}

}  // namespace morvane
