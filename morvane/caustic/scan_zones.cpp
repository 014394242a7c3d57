#include "morvane/caustic/scan_zones.h"

#include <algorithm>
#include <cmath>

namespace morvane::m2 {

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
  // A step of 1 would halve to 0, and the scan would stand still.
  return std::max(1, step);
}

}  // namespace morvane::m2
