// The integer line walk and the dash patterns of cosmetic pens.
//
// Walk (x0, y0) -> (x1, y1): M = max(|dx|, |dy|) steps along the major axis (x
// when |dx| >= |dy|), m = the minor magnitude; the error starts at 2m - M and a
// step is diagonal when the error is 0 or more (error += 2m - 2M), straight
// otherwise (error += 2m). The visitor sees the start pixel and every pixel
// after it except the end pixel: M pixels in all, none for a zero-length line.
// At an exact tie the walk takes the pixel farther from its start.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/win/kernel/windef.h"

namespace gdi::internal {

// `visit(x, y, k)` gets pixel k of the walk (k = 0 is the start). With
// `limit`, steps whose major coordinate lies outside it are skipped without
// being walked: pixel k is computed directly (after k steps the minor axis has
// moved floor((2mk + M) / 2M) pixels), so a line far longer than the surface
// costs no more than the surface.
template <class Visit>
void WalkLine(int x0, int y0, int x1, int y1, const RECT* limit, Visit&& visit) {
  const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
  const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
  const int sx = dx < 0 ? -1 : 1;
  const int sy = dy < 0 ? -1 : 1;
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  const bool x_major = ax >= ay;
  const std::int64_t major = x_major ? ax : ay;
  const std::int64_t minor = x_major ? ay : ax;
  std::int64_t first = 0;
  std::int64_t end = major;
  if (limit != nullptr && major > 0) {
    // Steps k with lo <= start + s * k < hi along the major axis.
    const std::int64_t start = x_major ? x0 : y0;
    const int s = x_major ? sx : sy;
    const std::int64_t lo = x_major ? limit->left : limit->top;
    const std::int64_t hi = x_major ? limit->right : limit->bottom;
    const std::int64_t a = s > 0 ? lo - start : start - (hi - 1);
    const std::int64_t b = s > 0 ? hi - start : start - lo + 1;
    first = std::max<std::int64_t>(first, a);
    end = std::min<std::int64_t>(end, b);
  }
  if (first >= end) return;
  const std::int64_t moved = (2 * minor * first + major) / (2 * major);
  std::int64_t error = 2 * minor * (first + 1) - major - 2 * major * moved;
  std::int64_t x = x0 + sx * (x_major ? first : moved);
  std::int64_t y = y0 + sy * (x_major ? moved : first);
  for (std::int64_t k = first; k < end; ++k) {
    visit(static_cast<int>(x), static_cast<int>(y), static_cast<int>(k));
    if (error >= 0) {
      if (x_major) {
        y += sy;
      } else {
        x += sx;
      }
      error += 2 * minor - 2 * major;
    } else {
      error += 2 * minor;
    }
    if (x_major) {
      x += sx;
    } else {
      y += sy;
    }
  }
}

// The dash patterns of one-pixel pens, in pixels: the lengths of the drawn and
// left-out runs in turn, starting with a drawn run. These are the only place the
// lengths are fixed:
//   PS_DASH        18 on, 6 off
//   PS_DOT          3 on, 3 off
//   PS_DASHDOT      9 on, 6 off, 3 on, 6 off
//   PS_DASHDOTDOT   9 on, 3 off, 3 on, 3 off, 3 on, 3 off
// The pattern advances one pixel per pixel of the line, left-out ones included.
struct DashPattern {
  std::array<std::uint8_t, 6> runs;
  int count;
  int period;
};

// The pattern of a PS_* style, null for solid (and null) styles.
const DashPattern* DashPatternOf(int style);

// Whether pixel `phase` of the pattern is drawn.
bool DashDrawn(const DashPattern& pattern, int phase);

}  // namespace gdi::internal
