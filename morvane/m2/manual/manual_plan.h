// The arithmetic of a manual M2 run as plain functions of numbers: where the
// user is sent next, what a typed location is in motor steps, and how the
// live beam is judged for the position dialog's lamps.
//
//   int zone = 1, zstep = m2.ZStep;
//   const int next = morvane::m2::ProposeNext(m2.ZLocation, m2.ZStart, m2.ZStep, zone, zstep,
//                                             [&](int steps) { return ZoneOf(fit, steps / mm); });
//   const morvane::m2::ManualPlace place = morvane::m2::ManualPlaceAfter(m2.ZLocation, next, m2.ZStop, m2.FocalLength);
#pragma once

#include <functional>

#include "morvane/caustic/scan_zones.h"
#include "morvane/records/settings_records.h"
#include "platform/win/kernel/windef.h"

namespace morvane::m2 {

// The lamps of the position dialog (bits of its indicator message).
inline constexpr int kLampTooDim = 1;
inline constexpr int kLampTooBright = 2;
inline constexpr int kLampMisaligned = 4;
inline constexpr int kLampTooBig = 8;

// The next point above `location` of the grid of `zstep` from `start`
// (steps); a step below 1 counts as 1.
int NextGridPoint(int location, int start, int zstep);

// The next proposed position after `location`: the next grid point, its
// zone (by `zoneOf`, motor steps), the zone's step, and the next grid point
// of that step. Sets `zone` and `zstep`.
int ProposeNext(int location, int start, int baseStep, int& zone, int& zstep, const std::function<int(int)>& zoneOf);

// Where the run goes after a position: the end when `next` lies beyond
// `stop`; else the focal length when it lies in (location, next], marked
// with the focal flag; else `next`.
struct ManualPlace {
  bool ends = false;
  int location = 0;
  int flag = 0;
};
ManualPlace ManualPlaceAfter(int location, int next, int stop, int focalLength);

// A location typed in millimetres as motor steps, rounded to the nearest.
int StepsOfMillimetres(double mm, int stepsMM);

// The lamps for a live frame: too dim without energy in the aperture or
// with the peak below half of the pixel range (less the calibration level
// `ac` when above 0), too bright above 90 %; too big when the automatic
// aperture's box overhangs both sides of `size` in x or in y, misaligned
// when it leaves the frame otherwise.
int ManualIndicators(double apertureTotal, double peak, int maxPixel, int ac, const ApertureStruct& autoAperture,
                     POINT size);

}  // namespace morvane::m2
