// WireFrame: the wire frame and the colouring of its segments.
#include "morvane/views/wire_frame.h"

#include <algorithm>

#include "morvane/overlays/line_drawing.h"

namespace morvane::views {

WireFrame::WireFrame()
    : min_y_(kMaxSurfaceColumns), max_y_(kMaxSurfaceColumns), min_yp_(kMaxSurfaceColumns), max_yp_(kMaxSurfaceColumns) {
  for (Line* line : {&front_, &next_}) {
    line->x.resize(kMaxSurfaceColumns);
    line->y.resize(kMaxSurfaceColumns);
    line->v.resize(kMaxSurfaceColumns);
  }
}

void WireFrame::SetSurface(unsigned char* bits, int stride, int height) {
  bits_ = bits;
  stride_ = std::max(stride, 0);
  height_ = std::max(height, 0);
  // The horizon has an entry for every column the line routines may visit.
  const std::size_t columns = std::max<std::size_t>(kMaxSurfaceColumns, static_cast<std::size_t>(stride_));
  for (std::vector<int>* h : {&min_y_, &max_y_, &min_yp_, &max_yp_}) h->resize(columns);
}

void WireFrame::Split(int x1, int y1, int x2, int y2, int val1, int val2, unsigned char update) {
  const int lo = base;
  const int hi = 252 << scale;
  const int top = lo + 256;
  unsigned char c1 = Colour(val1);
  unsigned char c2 = Colour(val2);
  if (val1 > val2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    std::swap(val1, val2);
    std::swap(c1, c2);
  }
  // val1 < val2 here: equal values have equal colours.
  const auto split = [&](int s) {
    // Held to the segment: a split value beyond its end would draw past it.
    const double t = std::clamp(static_cast<double>(s - val1) / (val2 - val1), 0.0, 1.0);
    return POINT{Projection::Trunc(x1 + t * (x2 - x1)), Projection::Trunc(y1 + t * (y2 - y1))};
  };
  if (val1 < lo && lo <= val2) {
    const POINT m = split(lo - 1);
    Segment(x1, y1, m.x, m.y, c1, c1, update);
    HiddenLine(m.x, m.y, x2, y2, lo, val2, update);
  } else if (val1 < hi && hi <= val2) {
    const POINT m = split(hi - 1);
    Segment(x1, y1, m.x, m.y, c1, Colour(hi - 1), update);
    HiddenLine(m.x, m.y, x2, y2, hi, val2, update);
  } else {
    const POINT m = split(top - 1);
    Segment(x1, y1, m.x, m.y, c1, c1, update);
    Segment(m.x, m.y, x2, y2, c2, c2, update);
  }
}

void WireFrame::ComputeLine(int k, const SurfaceSampler& sample, Line& out) {
  const int c = c0_ + k * nc_;
  const int r = r0_ + k * nr_;
  int* xs = out.x.data();
  int* ys = out.y.data();
  int* vs = out.v.data();
  const int n = points_;
  if (ar_ == 0 && !sample.average) {
    // Along a row: one row pointer, a plain shifted read per point.
    const short* row = sample.rows[r];
    const int shift = sample.shift;
    for (int i = 0; i < n; ++i) vs[i] = row[c + i * ac_] >> shift;
  } else {
    for (int i = 0; i < n; ++i) vs[i] = sample(c + i * ac_, r + i * ar_);
  }
  // FastTransform point by point, written so that the loop vectorises: the
  // clamps are taken before the truncation (the same integers, as both ends
  // are whole numbers), and a NaN falls on the lower end.
  const Projection& p = proj;
  const double x_lo = static_cast<double>(p.ClientRect.left);
  const double x_hi = static_cast<double>(p.ClientRect.right - 1);
  const double y_lo = static_cast<double>(p.ClientRect.top);
  const double y_hi = static_cast<double>(p.ClientRect.bottom - 1);
  const int flip = static_cast<int>(p.ClientRect.top + p.ClientRect.bottom - 1);
  const int depth0 = r - (r3.bottom - 1) - r3.top;  // depth of a row: r - (B - 1) - T
  const int b = base;
  for (int i = 0; i < n; ++i) {
    const int x = c + i * ac_;
    const int y = vs[i] - b;
    const int z = depth0 + i * ar_;
    const double xv = ((x + p.preTransX) * p.CosRotate + (z + p.preTransZ) * p.SinRotate) * p.ScaleX + p.TransX + 0.5;
    const double yv =
        (y * p.ScaleZ * p.CosTilt - ((z + p.preTransZ) * p.CosRotate - (x + p.preTransX) * p.SinRotate) * p.SinTilt) *
            p.ScaleY +
        p.TransY + 0.5;
    double cx = xv > x_lo ? xv : x_lo;
    cx = cx < x_hi ? cx : x_hi;
    double cy = yv > y_lo ? yv : y_lo;
    cy = cy < y_hi ? cy : y_hi;
    xs[i] = static_cast<int>(cx);
    ys[i] = flip - static_cast<int>(cy);
  }
}

void WireFrame::DrawLine(const Line& line, int n) {
  if (n < 1) return;
  const int a = std::min(line.x[0], line.x[static_cast<std::size_t>(n - 1)]);
  const int b = std::max(line.x[0], line.x[static_cast<std::size_t>(n - 1)]);
  // The line is tested against the lines in front of it only, and joins the
  // horizon when it is complete.
  std::copy(min_y_.begin() + a, min_y_.begin() + b + 1, min_yp_.begin() + a);
  std::copy(max_y_.begin() + a, max_y_.begin() + b + 1, max_yp_.begin() + a);
  for (int i = 0; i + 1 < n; ++i) {
    const auto j = static_cast<std::size_t>(i);
    HiddenLine(line.x[j + 1], line.y[j + 1], line.x[j], line.y[j], line.v[j + 1], line.v[j], 1);
  }
  std::copy(min_yp_.begin() + a, min_yp_.begin() + b + 1, min_y_.begin() + a);
  std::copy(max_yp_.begin() + a, max_yp_.begin() + b + 1, max_y_.begin() + a);
}

void WireFrame::DrawWire(const SurfaceSampler& sample) {
  const int w = static_cast<int>(r3.right - r3.left);
  const int h = static_cast<int>(r3.bottom - r3.top);
  if (!bits_ || !lut || w < 1 || h < 1) return;
  std::fill(max_y_.begin(), max_y_.end(), -32768);
  std::fill(min_y_.begin(), min_y_.end(), 32767);
  const int L = r3.left, T = r3.top, R = r3.right, B = r3.bottom;
  int lines = 0;
  switch (Quadrant(rotate)) {
    case 0:
      c0_ = L, r0_ = B - 1, ac_ = 1, ar_ = 0, nc_ = 0, nr_ = -1, points_ = w, lines = h - 1;
      break;
    case 1:
      c0_ = L, r0_ = T, ac_ = 0, ar_ = 1, nc_ = 1, nr_ = 0, points_ = h, lines = w - 1;
      break;
    case 2:
      c0_ = R - 1, r0_ = T, ac_ = -1, ar_ = 0, nc_ = 0, nr_ = 1, points_ = w, lines = h - 1;
      break;
    default:
      c0_ = R - 1, r0_ = B - 1, ac_ = 0, ar_ = -1, nc_ = -1, nr_ = 0, points_ = h, lines = w - 1;
      break;
  }
  points_ = std::min(points_, kMaxSurfaceColumns);
  const int step = std::max(averaging, 1);
  Line* current = &front_;
  Line* next = &next_;
  ComputeLine(0, sample, *current);
  for (int k = 0; k < lines; ++k) {
    if (cross_hatch || k % step == 0) DrawLine(*current, points_);
    // Without cross-hatching a line that is neither drawn nor the last one
    // is not needed.
    if (!cross_hatch && (k + 1) % step != 0 && k + 1 != lines) continue;
    ComputeLine(k + 1, sample, *next);
    if (cross_hatch) {
      for (int i = 0; i < points_; ++i) {
        const auto j = static_cast<std::size_t>(i);
        HiddenLine(current->x[j], current->y[j], next->x[j], next->y[j], current->v[j], next->v[j], 0);
      }
    }
    std::swap(current, next);
  }
  for (int i = 0; i + 1 < points_; ++i) {
    const auto j = static_cast<std::size_t>(i);
    HiddenLine(current->x[j], current->y[j], current->x[j + 1], current->y[j + 1], current->v[j], current->v[j + 1], 0);
  }
}

void WireFrame::DrawCursorPath(POINT from, const signed char* steps, const SurfaceSampler& sample,
                               unsigned char colour) {
  if (!bits_) return;
  const int depth0 = -(static_cast<int>(r3.bottom) - 1) - static_cast<int>(r3.top);
  long x = from.x;
  long y = from.y;
  for (; steps[0] < 2; steps += 2) {
    const long nx = x + steps[0];
    const long ny = y + steps[1];
    int x1 = static_cast<int>(x);
    int y1 = sample(x1, static_cast<int>(y)) - base;
    proj.FastTransform(x1, y1, static_cast<int>(y) + depth0);
    int x2 = static_cast<int>(nx);
    int y2 = sample(x2, static_cast<int>(ny)) - base;
    proj.FastTransform(x2, y2, static_cast<int>(ny) + depth0);
    DashLine_C(x1, y1, x2, y2, colour, bits_, stride_, height_);
    x = nx;
    y = ny;
  }
}

}  // namespace morvane::views
