// The drawing of the 3-D beam view without a window: one surface of samples
// (a frame, or a block-averaged grid of it) laid out as a wire frame seen
// from the view's rotation and tilt, hidden lines removed against a floating
// horizon, its segments coloured through the display look-up table and split
// where they leave the shown range; the contour lines of sixteen levels; and
// the cursor lines laid onto the surface. Everything is written byte by byte
// into an 8-bit surface through the line routines of the overlays room.
//
//   WireFrame wire;
//   wire.SetSurface(bits, stride, height);
//   wire.proj = MakeProjection(r3, client, rotate, tilt);
//   wire.lut = lut_centre; wire.base = base; wire.scale = scale; ...
//   wire.DrawWire(sampler);
//   wire.PlotContour(sampler);
#pragma once

#include <array>
#include <vector>

#include "morvane/overlays/line_drawing.h"
#include "morvane/views/beam3d_geometry.h"
#include "platform/win/kernel/windef.h"

namespace morvane::views {

// The samples (display values) of one frame surface inside the shown
// rectangle: the pixel shifted right by `shift`, or with `average` the sum of
// the averaging x averaging block it stands for, shifted by shift +
// 2 x averaging_shift. The caller keeps the rectangle (and its blocks) inside
// the frame's rows.
struct SurfaceSampler {
  const short* const* rows = nullptr;
  int shift = 7;
  int averaging_shift = 0;
  bool average = false;
  int left = 0;  // the shown rectangle's corner, where blocks start
  int top = 0;

  int operator()(int c, int r) const {
    if (!average) return rows[r][c] >> shift;
    const int a = 1 << averaging_shift;
    const int c0 = (c - left) * a + left;
    const int r0 = (r - top) * a + top;
    int sum = 0;
    for (int y = r0; y < r0 + a; ++y)
      for (int x = c0; x < c0 + a; ++x) sum += rows[y][x];
    return sum >> (shift + 2 * averaging_shift);
  }
};

// What the contour lines of one paint did, per level: the contours started
// from the border and inside, and the marks left over.
struct ContourCount {
  std::array<int, 16> open{};
  std::array<int, 16> closed{};
  std::array<int, 16> marks_left{};
};

class WireFrame {
 public:
  WireFrame();

  // The 8-bit surface: first byte, row length and rows.
  void SetSurface(unsigned char* bits, int stride, int height);

  // --- Per paint.
  Projection proj;
  const unsigned char* lut = nullptr;  // the centre of 8192 entries (-4096..4095)
  int base = 0;                        // display value of the scale base
  int scale = 0;                       // Display.Scale, 0..4
  RECT r3{};                           // the shown (possibly reduced) rectangle
  int rotate = 0;
  bool cross_hatch = false;
  int averaging = 1;

  // The wire frame of a surface front to back with hidden lines removed.
  void DrawWire(const SurfaceSampler& sample);
  // One segment between surface points whose values are val1 and val2.
  void HiddenLine(int x1, int y1, int x2, int y2, int val1, int val2, unsigned char update) {
    // A segment of no length writes nothing, split or not: many neighbours
    // of a long line fall on one surface pixel.
    if (x1 == x2 && y1 == y2) return;
    const unsigned char c1 = Colour(val1);
    const unsigned char c2 = Colour(val2);
    const int hi = 252 << scale;
    if (c1 == c2 || (val1 >= base && val1 < hi && val2 >= base && val2 < hi)) {
      Segment(x1, y1, x2, y2, c1, c2, update);
      return;
    }
    Split(x1, y1, x2, y2, val1, val2, update);
  }
  // Contour lines at levels 15, 31, .., 255 (thresholds shifted by `scale`).
  void PlotContour(const SurfaceSampler& sample);
  // The cursor line walked from `from` by a step list (ended by 2), each step
  // joined on the surface in one colour, not hidden.
  void DrawCursorPath(POINT from, const signed char* steps, const SurfaceSampler& sample, unsigned char colour);

  const ContourCount& Contours() const { return contours_; }
  const std::vector<int>& MinY() const { return min_y_; }

 private:
  struct Line {
    std::vector<int> x, y, v;
  };
  // Line k of the wire frame's walk into `out`.
  void ComputeLine(int k, const SurfaceSampler& sample, Line& out);
  void DrawLine(const Line& line, int n);
  unsigned char Colour(int v) const { return lut[v < -4096 ? -4096 : (v > 4095 ? 4095 : v)]; }
  void Segment(int x1, int y1, int x2, int y2, unsigned char c1, unsigned char c2, unsigned char update) {
    HiddenLine_C(x1, y1, x2, y2, c1, c2, bits_, static_cast<unsigned>(stride_), min_y_.data(), max_y_.data(),
                 min_yp_.data(), max_yp_.data(), update, height_);
  }
  // The segment whose values leave the shown range, in parts.
  void Split(int x1, int y1, int x2, int y2, int val1, int val2, unsigned char update);
  // Follows one contour from the edge (x, y) -> (x + dx, y + dy).
  void Follow(int x, int y, int dx, int dy, int level, int threshold, bool closed);
  int Grid(int x, int y) const {
    return samples_[static_cast<std::size_t>(y - r3.top) * grid_w_ + static_cast<std::size_t>(x - r3.left)];
  }
  unsigned char& Mark(int x, int y) {
    return marks_[static_cast<std::size_t>(y - r3.top) * grid_w_ + static_cast<std::size_t>(x - r3.left)];
  }
  POINT Crossing(int px, int py, int qx, int qy, int threshold) const;

  unsigned char* bits_ = nullptr;
  int stride_ = 0;
  int height_ = 0;
  std::vector<int> min_y_, max_y_, min_yp_, max_yp_;
  Line front_, next_;
  // The walk of the current DrawWire.
  int c0_ = 0, r0_ = 0, ac_ = 0, ar_ = 0, nc_ = 0, nr_ = 0, points_ = 0;
  // The contour grid: samples and marks of r3.
  std::vector<short> samples_;
  std::vector<unsigned char> marks_;
  std::size_t grid_w_ = 0;
  ContourCount contours_;
};

}  // namespace morvane::views
