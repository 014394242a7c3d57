// The integer line walk and the dash patterns of cosmetic pens.
//
// Walk (x0, y0) -> (x1, y1): M = max(|dx|, |dy|) steps along the major axis (x
// when |dx| >= |dy|), m = the minor magnitude; the error starts at 2m - M and a
// step is diagonal when the error is 0 or more (error += 2m - 2M), straight
// otherwise (error += 2m). The visitor sees the start pixel and every pixel
// after it except the end pixel: M pixels in all, none for a zero-length line.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

namespace gdi::internal {

template <class Visit>
void WalkLine(int x0, int y0, int x1, int y1, Visit&& visit) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1;
  const int sy = dy < 0 ? -1 : 1;
  const int ax = std::abs(dx);
  const int ay = std::abs(dy);
  const bool x_major = ax >= ay;
  const int major = x_major ? ax : ay;
  const int minor = x_major ? ay : ax;
  int error = 2 * minor - major;
  int x = x0;
  int y = y0;
  for (int i = 0; i < major; ++i) {
    visit(x, y);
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
