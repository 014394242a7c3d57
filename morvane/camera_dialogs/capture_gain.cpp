/*
 * Places a video gain factor on the board's scale, in doubles so that the clamp comes before the
 * cast to integer.
 */
#include "morvane/camera_dialogs/capture_gain.h"

#include <algorithm>
#include <cmath>

namespace camera_dialogs {

std::int32_t BoardGain(double factor, std::int32_t gain1, std::int32_t gain4) {
  const double step = std::trunc((factor - 1.0) * (1.0 / 3.0) * (static_cast<double>(gain4) - gain1));
  const double gain = std::clamp(step + gain1, 0.0, 511.0);
  return static_cast<std::int32_t>(gain);
}

}  // namespace camera_dialogs
