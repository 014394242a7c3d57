#include "morvane/m2/auto/auto_positions.h"

#include <cmath>

namespace morvane::m2 {

int UsableStep(int zstep) { return zstep < 1 ? 1 : zstep; }

int NextOnGrid(int location, int start, int zstep) {
  const int step = UsableStep(zstep);
  const double grid = std::trunc(static_cast<double>(location - start) / step + 0.5);
  int next = static_cast<int>(grid) * step + start;
  if (next <= location) next += step;
  return next;
}

int StepForZone(int zone, int settingStep, int current) {
  int step = current;
  switch (zone) {
    case 1:
    case 4:
      step = settingStep;
      break;
    case 2:
    case 3:
      step = static_cast<int>(std::trunc(settingStep * 0.5));
      break;
    case 5:
      step = static_cast<int>(std::trunc(settingStep * 2.0));
      break;
    default:
      break;
  }
  return UsableStep(step);
}

NextPlace PlaceAfter(int previous, int next, int focalLength) {
  if (focalLength > previous && next >= focalLength) return {focalLength, kFocalPointFlag};
  return {next, 0};
}

}  // namespace morvane::m2
