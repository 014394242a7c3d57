// The position arithmetic of the automatic run, as plain functions of the
// scan settings: the next table position on the grid of the current step,
// the step a zone asks for, and the extra position at the lens's focal
// length. Positions and steps are motor steps of the table.
//
//   int step = settings.ZStep;
//   int next = morvane::m2::NextOnGrid(location, start, step);
//   step = morvane::m2::StepForZone(zoneOf(next), settings.ZStep, step);
//   next = morvane::m2::NextOnGrid(location, start, step);
#pragma once

#include "morvane/caustic/scan_zones.h"

namespace morvane::m2 {

// A stored step below 1 (only a configuration file can hold one) counts as 1.
int UsableStep(int zstep);

// The position after `location` on the grid of `zstep` steps from `start`:
// `location` snapped to the nearest grid point, one step further when that
// is not beyond `location`.
int NextOnGrid(int location, int start, int zstep);

// Where the scan goes after `previous`, when the grid offers `next`: the
// focal length itself when the scan would pass it now, marked with the focal
// flag (8), else `next` without it.
struct NextPlace {
  int location = 0;
  int focal_flag = 0;
};
NextPlace PlaceAfter(int previous, int next, int focalLength);

}  // namespace morvane::m2
