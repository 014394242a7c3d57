/*
 * Plain integer arithmetic on motor steps picks the scan's next position: the next grid point, or
 * the focal length if that is reached first.
 */
#include "morvane/m2/auto/auto_positions.h"

#include <cmath>

namespace morvane::m2 {

int UsableStep(int zstep) { return zstep < 1 ? 1 : zstep; }

int NextOnGrid(int location, int start, int zstep) {
  const int step = UsableStep(zstep);
  // Start 100, step 20: location 130 gives grid 2 and next 140; location 105 gives grid 0, so 100
  // is raised to 120.
  const double grid = std::trunc(static_cast<double>(location - start) / step + 0.5);
  int next = static_cast<int>(grid) * step + start;
  if (next <= location) next += step;
  return next;
}

NextPlace PlaceAfter(int previous, int next, int focalLength) {
  if (focalLength > previous && next >= focalLength) return {focalLength, kFocalPointFlag};
  return {next, 0};
}

}  // namespace morvane::m2
