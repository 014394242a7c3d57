/*
 * Pure arithmetic for the manual run, without state beyond its arguments: ProposeNext picks a grid
 * point, ManualPlaceAfter turns it into a place or the end, and ManualIndicators judges the live
 * beam separately.
 */
#include "morvane/m2/manual/manual_plan.h"

#include <algorithm>
#include <cmath>

namespace morvane::m2 {

int NextGridPoint(int location, int start, int zstep) {
  const int step = std::max(1, zstep);
  // With start 0 and step 10, location 107 rounds to 110 at once; 104 rounds to 100, which is not
  // above it, so a step is added.
  const double k = std::trunc(static_cast<double>(location - start) / step + 0.5);
  int next = start + static_cast<int>(k) * step;
  if (next <= location) next += step;
  return next;
}

int ProposeNext(int location, int start, int baseStep, int& zone, int& zstep, const std::function<int(int)>& zoneOf) {
  // The old step finds the zone, the zone then sets the step, and the grid is searched again
  // because the step may have changed.
  const int first = NextGridPoint(location, start, zstep);
  zone = zoneOf(first);
  zstep = StepForZone(zone, std::max(1, baseStep), zstep);
  return NextGridPoint(location, start, zstep);
}

ManualPlace ManualPlaceAfter(int location, int next, int stop, int focalLength) {
  if (next > stop) return ManualPlace{true, location, 0};
  // From 100 to 120 with a focal length of 110 the run stops at 110. The strict lower bound keeps
  // it from being proposed again once reached.
  if (location < focalLength && focalLength <= next) return ManualPlace{false, focalLength, kFocalPointFlag};
  return ManualPlace{false, next, 0};
}

int StepsOfMillimetres(double mm, int stepsMM) { return static_cast<int>(std::trunc(stepsMM * mm + 0.5)); }

int ManualIndicators(double apertureTotal, double peak, int maxPixel, int ac, const ApertureStruct& autoAperture,
                     POINT size) {
  int lamps = 0;
  // Written as a negation so that a NaN total also counts as too dim.
  if (!(apertureTotal > 0)) lamps |= kLampTooDim;
  // With a maximum of 255 and a level of 15 the range is 240: too bright above 216, too dim below
  // 120.
  const double range = static_cast<double>(maxPixel) - (ac > 0 ? ac : 0);
  if (peak > range * 0.9) lamps |= kLampTooBright;
  if (peak < range * 0.5) lamps |= kLampTooDim;

  const double left = autoAperture.CenterXLoc - autoAperture.Major / 2;
  const double right = autoAperture.CenterXLoc + autoAperture.Major / 2;
  const double top = autoAperture.CenterYLoc - autoAperture.Minor / 2;
  const double bottom = autoAperture.CenterYLoc + autoAperture.Minor / 2;
  const double w = size.x;
  const double h = size.y;
  if ((left < 0 && w < right) || (top < 0 && h < bottom)) {
    lamps |= kLampTooBig;
  } else if (left < 0 || w < right || top < 0 || h < bottom) {
    lamps |= kLampMisaligned;
  }
  return lamps;
}

}  // namespace morvane::m2
