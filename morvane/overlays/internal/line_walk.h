// The integer line walk every overlay line uses: the major axis is x when
// |dx| >= |dy|; the error starts at 2m - M (M, m the major and minor
// magnitudes); a step also moves along the minor axis when the error is 0 or
// more (then error += 2m - 2M, else += 2m). The walk makes M steps and calls
// `step(sx, sy)` once per step with the unit move taken (sx, sy in -1, 0, 1);
// the caller keeps the position. A line of length 0 makes no step. The
// error is kept in 64 bits, so any pair of int end points is defined.
#pragma once

#include <cstdint>

namespace morvane::overlays::internal {

template <class Step>
inline void WalkLine(std::int64_t dx, std::int64_t dy, Step&& step) {
  const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
  const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
  const std::int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax >= ay) {
    std::int64_t error = 2 * ay - ax;
    for (std::int64_t i = 0; i < ax; ++i) {
      if (error >= 0) {
        step(sx, sy);
        error += 2 * ay - 2 * ax;
      } else {
        step(sx, 0);
        error += 2 * ay;
      }
    }
  } else {
    std::int64_t error = 2 * ax - ay;
    for (std::int64_t i = 0; i < ay; ++i) {
      if (error >= 0) {
        step(sx, sy);
        error += 2 * ax - 2 * ay;
      } else {
        step(0, sy);
        error += 2 * ax;
      }
    }
  }
}

}  // namespace morvane::overlays::internal
