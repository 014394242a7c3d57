/*
 * Draws line segments with the DC's pen. StrokeSegment converts the ends to surface pixels and
 * takes one of three ways: FillCapsule for wide pens, a plain WalkLine for pens without a dash
 * pattern, or a WalkLine that asks DashDrawn whether a pixel is ink or gap. FillCapsule works row
 * by row, joining the interval of the straight band with those of the two end discs into one span.
 * The dash phase lives in the DC, which carries the pattern from one segment to the next.
 */
#include "platform/gdi/internal/stroke.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/internal/line_walk.h"
#include "platform/gdi/pen_brush.h"

namespace gdi::internal {
namespace {

// Alternating ink and gap lengths, then the number of runs in use and their sum. DashDrawn relies
// on that sum being exact.
constexpr DashPattern kDash{{18, 6, 0, 0, 0, 0}, 2, 24};
constexpr DashPattern kDot{{3, 3, 0, 0, 0, 0}, 2, 6};
constexpr DashPattern kDashDot{{9, 6, 3, 6, 0, 0}, 4, 24};
constexpr DashPattern kDashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};

constexpr double kEpsilon = 1e-9;

struct Interval {
  double lo = 1;
  double hi = 0;
  bool empty() const { return lo > hi; }
};

Interval Meet(Interval a, Interval b) { return Interval{std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

// The x with lo <= c * x + d <= hi.
Interval Solve(double c, double d, double lo, double hi) {
  // With a coefficient near zero x has no influence, so either the whole row meets the bounds or
  // none of it does.
  if (std::abs(c) < kEpsilon) {
    if (d >= lo - kEpsilon && d <= hi + kEpsilon) return Interval{-1e18, 1e18};
    return Interval{};
  }
  double a = (lo - d) / c;
  double b = (hi - d) / c;
  if (a > b) std::swap(a, b);
  return Interval{a, b};
}

Interval DiscRow(double cx, double cy, double r, double y) {
  const double dy = y - cy;
  const double h = r * r - dy * dy;
  if (h < -kEpsilon) return Interval{};
  // Half the chord: with r = 2.5 and a row 1.5 from the centre, h is 4 and w is 2. The clamp
  // absorbs rounding just below zero at the rim.
  const double w = std::sqrt(std::max(h, 0.0));
  return Interval{cx - w, cx + w};
}

}  // namespace

const DashPattern* DashPatternOf(int style) {
  switch (style) {
    case PS_DASH:
      return &kDash;
    case PS_DOT:
      return &kDot;
    case PS_DASHDOT:
      return &kDashDot;
    case PS_DASHDOTDOT:
      return &kDashDotDot;
    default:
      return nullptr;
  }
}

bool DashDrawn(const DashPattern& pattern, int phase) {
  int p = phase % pattern.period;
  for (int i = 0; i < pattern.count; ++i) {
    // Phase 20 of kDash passes the run of 18, leaves 2 and falls into run 1, which is odd and so a
    // gap.
    if (p < pattern.runs[static_cast<std::size_t>(i)]) return i % 2 == 0;
    p -= pattern.runs[static_cast<std::size_t>(i)];
  }
  return false;
}

int PenWidth(const PenObject& pen) { return std::max(pen.width, 1); }

void FillCapsule(Painter& painter, int x0, int y0, int x1, int y1, int width) {
  // Width 2 along y = 10 gives centre 9.5 and radius 1, which covers rows 9 and 10.
  const double shift = width % 2 == 0 ? -0.5 : 0.0;
  const double ax = x0 + shift, ay = y0 + shift, bx = x1 + shift, by = y1 + shift;
  const double r = width / 2.0;
  const double length = std::hypot(bx - ax, by - ay);
  // Coincident ends give no direction to divide by, so nothing is drawn.
  if (length < kEpsilon) return;
  const double ux = (bx - ax) / length, uy = (by - ay) / length;
  const int top = static_cast<int>(std::floor(std::min(ay, by) - r));
  const int bottom = static_cast<int>(std::ceil(std::max(ay, by) + r));
  for (int y = painter.FirstRow(top); y < painter.EndRow(bottom + 1); ++y) {
    // Along the segment 0 <= (p - a).u <= length, across it |(p - a).n| <= r.
    const double along_d = (y - ay) * uy - ax * ux;
    const double across_d = (y - ay) * ux + ax * uy;
    Interval band = Meet(Solve(ux, along_d, 0, length), Solve(-uy, across_d, -r, r));
    // Starts inverted so that the first piece sets both ends. The capsule is convex, so the span
    // between the extremes has no holes.
    Interval row{1e18, -1e18};
    for (Interval piece : {band, DiscRow(ax, ay, r, y), DiscRow(bx, by, r, y)}) {
      if (piece.empty()) continue;
      row.lo = std::min(row.lo, piece.lo);
      row.hi = std::max(row.hi, piece.hi);
    }
    if (row.empty()) continue;
    const int left = static_cast<int>(std::ceil(row.lo - kEpsilon));
    const int right = static_cast<int>(std::floor(row.hi + kEpsilon));
    if (left <= right) painter.Span(y, left, right + 1);
  }
}

void StrokeSegment(DeviceContext& dc, int x0, int y0, int x1, int y1) {
  const PenObject& pen = *dc.pen.object;
  if (pen.style == PS_NULL || dc.surface() == nullptr) return;
  const int sx0 = dc.ToSurfaceX(x0), sy0 = dc.ToSurfaceY(y0);
  const int sx1 = dc.ToSurfaceX(x1), sy1 = dc.ToSurfaceY(y1);
  Painter ink(*dc.surface(), dc.effective_clip());
  ink.Use(dc.PixelOf(pen.colour), dc.rop2);
  // A wide pen's width is in logical units, as its geometry is.
  const int width =
      pen.width > 1 && dc.mapping.Scales() ? std::max(dc.mapping.DeviceWidth(pen.width), 1) : PenWidth(pen);
  // The dash style has no effect on this path, and the phase stays as it was.
  if (width > 1) {
    FillCapsule(ink, sx0, sy0, sx1, sy1, width);
    return;
  }
  const DashPattern* pattern = DashPatternOf(pen.style);
  const RECT limit = dc.effective_clip().Bounds();
  if (pattern == nullptr) {
    WalkLine(sx0, sy0, sx1, sy1, &limit, [&](int x, int y, int) { ink.Plot(x, y); });
    return;
  }
  Painter gap(*dc.surface(), dc.effective_clip());
  gap.Use(dc.PixelOf(dc.bk_colour), dc.rop2);
  const bool fill_gaps = dc.bk_mode == OPAQUE;
  const int phase = dc.dash_phase;
  WalkLine(sx0, sy0, sx1, sy1, &limit, [&](int x, int y, int k) {
    if (DashDrawn(*pattern, (phase + k % pattern->period) % pattern->period)) {
      ink.Plot(x, y);
    } else if (fill_gaps) {
      gap.Plot(x, y);
    }
  });
  // The phase advances by the full length even where the line is clipped: phase 20 plus 10 steps
  // in a period of 24 stores 6.
  const int steps = std::max(std::abs(sx1 - sx0), std::abs(sy1 - sy0));
  dc.dash_phase = (phase + steps % pattern->period) % pattern->period;
}

}  // namespace gdi::internal
