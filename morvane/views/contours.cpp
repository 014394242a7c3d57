// WireFrame: contour lines. Each level's upward crossings between horizontal
// neighbours are marked first; open contours start at the border, closed ones
// at marks no contour has passed yet.
#include <algorithm>

#include "morvane/views/wire_frame.h"

namespace morvane::views {

// Interpolates between the two projected ends, with t = 0 at p and 1 at q: heights 40 and 20 with
// threshold 31 give t = 9 / 20 = 0.45. Equal heights take t = 0, which avoids a division by zero.
POINT WireFrame::Crossing(int px, int py, int qx, int qy, int threshold) const {
  const int vp = Grid(px, py);
  const int vq = Grid(qx, qy);
  const int depth0 = -(static_cast<int>(r3.bottom) - 1) - static_cast<int>(r3.top);
  int sx = px, sy = vp - base;
  proj.FastTransform(sx, sy, py + depth0);
  int tx = qx, ty = vq - base;
  proj.FastTransform(tx, ty, qy + depth0);
  const double t = vp == vq ? 0.0 : static_cast<double>(vp - threshold) / (vp - vq);
  return POINT{Projection::Trunc(sx + t * (tx - sx)), Projection::Trunc(sy + t * (ty - sy))};
}

// Needs p at or above the threshold and q, one step (dx, dy) away, below it; each pass keeps that
// true. It looks at the next cell's far corners, u beside p and w beside q, and moves to the edge
// that again separates high from low.
void WireFrame::Follow(int x, int y, int dx, int dy, int level, int threshold, bool closed) {
  const int L = r3.left, T = r3.top, R = r3.right, B = r3.bottom;
  int px = x, py = y;
  int qx = x + dx, qy = y + dy;
  POINT previous = Crossing(px, py, qx, qy, threshold);
  // A contour passes each cell edge at most twice.
  long budget = 4L * (R - L + 1) * (B - T + 1);
  while (budget-- > 0) {
    const int ux = px + dy, uy = py - dx;
    const int wx = qx + dy, wy = qy - dx;
    // The border ends every walk before its cell could leave the grid.
    if (std::min(ux, wx) < L || std::max(ux, wx) >= R || std::min(uy, wy) < T || std::max(uy, wy) >= B) return;
    // Testing u first settles a cell where u is low and w high: the line turns round p, keeping
    // the high corners p and w apart.
    if (Grid(ux, uy) < threshold) {
      qx = ux, qy = uy;
      const int t = dx;
      dx = dy, dy = -t;
    } else if (Grid(wx, wy) < threshold) {
      px = ux, py = uy, qx = wx, qy = wy;
    } else {
      px = wx, py = wy;
      const int t = dx;
      dx = -dy, dy = t;
    }
    // The starting mark is still set when the walk first comes back to it, so the closing segment
    // gets drawn; the next mark found cleared ends the walk.
    if (closed && dx == -1 && Mark(px, py) == 0) return;
    const bool last = (dy == 0 && (py == T || py == B - 1)) || (dx == 0 && (px == L || px == R - 1));
    if (dx == -1) Mark(px, py) = 0;
    const POINT here = Crossing(px, py, px + dx, py + dy, threshold);
    HiddenLine(previous.x, previous.y, here.x, here.y, level, level, 0);
    previous = here;
    if (last) return;
  }
}

void WireFrame::PlotContour(const SurfaceSampler& sample) {
  contours_ = ContourCount{};
  const int L = r3.left, T = r3.top, R = r3.right, B = r3.bottom;
  if (!bits_ || !lut || R - L < 2 || B - T < 2) return;
  grid_w_ = static_cast<std::size_t>(R - L);
  const std::size_t cells = grid_w_ * static_cast<std::size_t>(B - T);
  samples_.resize(cells);
  marks_.resize(cells);
  for (int y = T; y < B; ++y) {
    short* row = &samples_[static_cast<std::size_t>(y - T) * grid_w_];
    for (int x = L; x < R; ++x) row[x - L] = static_cast<short>(std::clamp(sample(x, y), -32768, 32767));
  }
  // Never hidden: every row lies between the two ends.
  std::fill(min_y_.begin(), min_y_.end(), 32767);
  std::fill(max_y_.begin(), max_y_.end(), -32767);
  for (int k = 0; k < 16; ++k) {
    const int level = 15 + 16 * k;
    // For k = 1 and scale 2, level 31 gives threshold 124. The highest possible, 255 << 4 = 4080,
    // still fits the short samples.
    const int threshold = level << std::clamp(scale, 0, 4);
    std::fill(marks_.begin(), marks_.end(), 0);
    for (int y = T + 1; y < B; ++y) {
      const short* s = &samples_[static_cast<std::size_t>(y - T) * grid_w_];
      unsigned char* m = &marks_[static_cast<std::size_t>(y - T) * grid_w_];
      for (int i = 1; i < R - L - 1; ++i) m[i] = static_cast<unsigned char>(s[i - 1] < threshold && threshold <= s[i]);
    }
    // The four loops below go once round the border, and (dx, dy) points back to the cell just
    // left, so Follow heads into the grid. An open contour rises at one end and falls at the
    // other, so it is started only once.
    const auto start = [&](int px, int py, int dx, int dy, int& previous) {
      const int v = Grid(px, py);
      if (previous < threshold && threshold <= v) {
        ++contours_.open[static_cast<std::size_t>(k)];
        Follow(px, py, dx, dy, level, threshold, false);
      }
      previous = v;
    };
    int previous = Grid(L, T);
    for (int x = L + 1; x < R; ++x) start(x, T, -1, 0, previous);
    previous = Grid(R - 1, T);
    for (int y = T + 1; y < B; ++y) start(R - 1, y, 0, -1, previous);
    previous = Grid(R - 1, B - 1);
    for (int x = R - 2; x >= L; --x) start(x, B - 1, 1, 0, previous);
    previous = Grid(L, B - 1);
    for (int y = B - 2; y >= T; --y) start(L, y, 0, 1, previous);
    // This must come after the open contours: they clear the marks they pass, and a walk begun in
    // the middle of one would not close.
    for (int y = B - 2; y > T; --y) {
      for (int x = R - 2; x > L; --x) {
        if (Mark(x, y) == 0) continue;
        ++contours_.closed[static_cast<std::size_t>(k)];
        Follow(x, y, -1, 0, level, threshold, true);
      }
    }
    contours_.marks_left[static_cast<std::size_t>(k)] =
        static_cast<int>(std::count(marks_.begin(), marks_.end(), static_cast<unsigned char>(1)));
  }
}

}  // namespace morvane::views
