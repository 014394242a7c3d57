// Overlay coordinates come from settings and results, so a damaged value must
// neither make a conversion undefined nor make an outline of billions of
// pixels.
#pragma once

#include <climits>

namespace morvane::overlays::internal {

// Surface coordinates of an outline beyond this (about a million pixels, far
// past any window at any zoom) only come from damaged values: such an
// outline is not drawn.
inline constexpr double kMaxOutlineCoordinate = 1 << 20;

// Truncation toward zero into an int, defined for every double: NaN gives 0
// and values beyond the int range the nearest end.
inline int TruncInt(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace morvane::overlays::internal
