/*
 * Draws lines straight into an 8-bit surface whose pixel (x, y) is the byte at y * stride + x, and
 * takes clock readings. The three line routines move first and write afterwards, so a line's start
 * pixel is left out and its end pixel is included, subject to clipping. The profile pair shares
 * one static pen: ProfileMoveTo sets it up without drawing, and ProfileLineTo draws from it and
 * moves it on.
 */
#include "morvane/overlays/line_drawing.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "morvane/overlays/internal/line_walk.h"

using morvane::overlays::internal::WalkLine;

namespace {

// Callers pass the stride as width, so padding columns count as inside.
bool Inside(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  return x >= 0 && y >= 0 && x < width && y < height;
}

// The profile pen: the current point, the two colours, the surface and the
// thickening offsets (in columns and rows) of shallow and steep segments.
struct ProfilePen {
  int P1X = 0;
  int P1Y = 0;
  unsigned char C1 = 0;
  unsigned char C2 = 0;
  unsigned char* pSurface = nullptr;  // the surface's first byte
  int SurfaceWidth = 0;               // the stride
  int SurfaceHeight = 0;              // rows
  bool thick = false;                 // shallow: one row up; steep: one column right
};

// There is one pen for all callers, so a curve must be finished before another is begun.
ProfilePen pen;

// Writes a pixel where the line passes above MinY or below MaxY of its column. The new limits go
// to MinYP and MaxYP; while these are separate arrays, the line is not tested against itself.
template <bool kChecked>
void WalkHidden(std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy, int colour, int colour_step,
                unsigned char* bits, std::int64_t stride, int height, int* MinY, int* MaxY, int* MinYP, int* MaxYP,
                bool update) {
  WalkLine(dx, dy, [&](int sx, int sy) {
    x += sx;
    y += sy;
    // A step along both axes covers two units of the colour run.
    colour += (sx != 0 && sy != 0) ? 2 * colour_step : colour_step;
    // Position and colour have already advanced, so the visible part of a clipped line keeps its
    // proper colours. The test also guards the column arrays, which need stride entries.
    if (kChecked && !Inside(x, y, stride, height)) return;
    const auto value = static_cast<unsigned char>(colour >> 8);
    if (y < MinY[x]) {
      if (update) MinYP[x] = static_cast<int>(y);
      bits[y * stride + x] = value;
    }
    if (y > MaxY[x]) {
      if (update) MaxYP[x] = static_cast<int>(y);
      bits[y * stride + x] = value;
    }
  });
}

template <bool kChecked>
void WalkSolid(std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy, unsigned char colour,
               unsigned char* bits, std::int64_t stride, int height) {
  WalkLine(dx, dy, [&](int sx, int sy) {
    x += sx;
    y += sy;
    if (kChecked && !Inside(x, y, stride, height)) return;
    bits[y * stride + x] = colour;
  });
}

}  // namespace

void HiddenLine_C(int x1, int y1, int x2, int y2, unsigned char c1, unsigned char c2, unsigned char* bits,
                  unsigned stride, int* MinY, int* MaxY, int* MinYP, int* MaxYP, unsigned char update, int height) {
  // From the lower end on the screen (the larger row) upwards.
  const bool first_is_lower = y1 > y2;
  const int x = first_is_lower ? x1 : x2, y = first_is_lower ? y1 : y2;
  const int end_x = first_is_lower ? x2 : x1, end_y = first_is_lower ? y2 : y1;
  const int start_colour = first_is_lower ? c1 : c2, end_colour = first_is_lower ? c2 : c1;
  const std::int64_t dx = static_cast<std::int64_t>(end_x) - x, dy = static_cast<std::int64_t>(end_y) - y;
  const std::int64_t n = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
  // Also keeps the division below from dividing by zero. From (5, 9) colour 10 to (5, 6) colour
  // 40, n is 3 and the step 2560, so rows 8, 7 and 6 get 20, 30 and 40.
  if (n == 0 || bits == nullptr) return;
  // 8 fraction bits; |n * step| never exceeds the colour difference x 256.
  const int colour_step = static_cast<int>((end_colour - start_colour) * 256 / n);
  // The walk stays within the box spanned by its end points, so two inside ends make the test per
  // pixel unnecessary.
  const bool inside = Inside(x, y, stride, height) && Inside(end_x, end_y, stride, height);
  if (inside) {
    WalkHidden<false>(x, y, dx, dy, start_colour * 256, colour_step, bits, stride, height, MinY, MaxY, MinYP, MaxYP,
                      update != 0);
  } else {
    WalkHidden<true>(x, y, dx, dy, start_colour * 256, colour_step, bits, stride, height, MinY, MaxY, MinYP, MaxYP,
                     update != 0);
  }
}

void DashLine_C(int x1, int y1, int x2, int y2, unsigned char colour, unsigned char* bits, int stride, int height) {
  if (bits == nullptr) return;
  const std::int64_t dx = static_cast<std::int64_t>(x2) - x1, dy = static_cast<std::int64_t>(y2) - y1;
  if (Inside(x1, y1, stride, height) && Inside(x2, y2, stride, height)) {
    WalkSolid<false>(x1, y1, dx, dy, colour, bits, stride, height);
  } else {
    WalkSolid<true>(x1, y1, dx, dy, colour, bits, stride, height);
  }
}

void ProfileMoveTo(int x, int y, unsigned char c1, unsigned char c2, int thick, unsigned char* bits, int stride,
                   int height) {
  pen.P1X = x;
  // Row 0 becomes row 1 so that the second pixel of a shallow segment, one row up, still lands on
  // the surface.
  pen.P1Y = y == 0 ? 1 : y;
  pen.C1 = c1;
  pen.C2 = c2;
  pen.thick = thick != 0;
  pen.pSurface = bits;
  pen.SurfaceWidth = stride;
  pen.SurfaceHeight = height;
}

void ProfileLineTo(int x, int y) {
  if (y == 0) y = 1;
  const std::int64_t dx = static_cast<std::int64_t>(x) - pen.P1X, dy = static_cast<std::int64_t>(y) - pen.P1Y;
  if (dx == 0 && dy == 0) return;
  const bool shallow = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int thick_x = pen.thick && !shallow ? 1 : 0;
  const int thick_y = pen.thick && shallow ? -1 : 0;
  unsigned char* bits = pen.pSurface;
  const std::int64_t stride = pen.SurfaceWidth;
  const int height = pen.SurfaceHeight;
  std::int64_t px = pen.P1X, py = pen.P1Y;
  WalkLine(dx, dy, [&](int sx, int sy) {
    px += sx;
    py += sy;
    if (bits == nullptr || !Inside(px, py, stride, height)) return;
    bits[py * stride + px] = pen.C1;
    const std::int64_t tx = px + thick_x, ty = py + thick_y;
    // Tested separately: on the last column a steep segment's second pixel would otherwise fall on
    // the first byte of the next row.
    if (Inside(tx, ty, stride, height)) bits[ty * stride + tx] = pen.C2;
  });
  pen.P1X = x;
  pen.P1Y = y;
}

// The unit depends on the platform, processor ticks or steady_clock ticks, so readings are not
// seconds.
void GetTime(std::uint64_t* time) {
#if defined(__x86_64__) || defined(__i386__)
  *time = __rdtsc();
#else
  *time = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Subtracting as doubles gives a negative result when second is the earlier reading: 10 then 4
// gives -6, with no unsigned wrap. Readings above 2^53 may be rounded first.
double DiffTime(const std::uint64_t* first, const std::uint64_t* second) {
  const auto reading = [](std::uint64_t t) {
    return static_cast<double>(t & 0xFFFFFFFFu) + static_cast<double>(t >> 32) * 4294967296.0;
  };
  return reading(*second) - reading(*first);
}
