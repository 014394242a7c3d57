// Rectangle, Ellipse and Polygon: brush fill, then the pen's outline.
#include "platform/gdi/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/gdi/internal/line_walk.h"
#include "platform/gdi/internal/stroke.h"
#include "platform/gdi/pen_brush.h"
#include "platform/win/kernel/last_error.h"

using gdi::internal::DeviceContext;
using gdi::internal::Painter;

namespace {

struct Span {
  int left;
  int right;  // exclusive; empty when right <= left
  bool empty() const { return right <= left; }
};

// Painter for the selected brush, or null for the null brush.
bool BrushPainter(DeviceContext& dc, Painter& painter) {
  const auto& brush = *dc.brush.object;
  if (brush.style == BS_NULL) return false;
  painter.Use(dc.PixelOf(brush.colour), dc.rop2);
  return true;
}

bool PenDrawn(const DeviceContext& dc) { return dc.pen.object->style != PS_NULL; }

// Pixels of row y whose centres lie in the ellipse with centre (cx, cy) and
// radii (a, b), all in pixel-edge coordinates (pixel x spans x .. x + 1).
Span EllipseRow(double cx, double cy, double a, double b, int y) {
  if (a <= 0 || b <= 0) return Span{0, 0};
  const double dy = (y + 0.5 - cy) / b;
  const double h = 1.0 - dy * dy;
  if (h < -1e-9) return Span{0, 0};
  const double half = a * std::sqrt(std::max(h, 0.0));
  const int left = static_cast<int>(std::ceil(cx - half - 0.5 - 1e-9));
  const int right = static_cast<int>(std::floor(cx + half - 0.5 + 1e-9));
  return Span{left, right + 1};
}

// Writes `row` minus `hole` (both spans of one row).
void SpanMinus(Painter& painter, int y, Span row, Span hole) {
  if (row.empty()) return;
  if (hole.empty() || hole.right <= row.left || hole.left >= row.right) {
    painter.Span(y, row.left, row.right);
    return;
  }
  if (row.left < hole.left) painter.Span(y, row.left, hole.left);
  if (hole.right < row.right) painter.Span(y, hole.right, row.right);
}

BOOL Fail() {
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

// Closed outline through the points with the pen, dash pattern from its start.
void StrokeClosed(DeviceContext& dc, const POINT* points, int count) {
  const int saved_phase = dc.dash_phase;
  dc.dash_phase = 0;
  for (int i = 0; i < count; ++i) {
    const POINT& a = points[i];
    const POINT& b = points[(i + 1) % count];
    gdi::internal::StrokeSegment(dc, a.x, a.y, b.x, b.y);
  }
  dc.dash_phase = saved_phase;
}

}  // namespace

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) return Fail();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (dc->surface() == nullptr || right == left || bottom == top) return TRUE;
  const int l = dc->ToSurfaceX(left), t = dc->ToSurfaceY(top);
  const int r = dc->ToSurfaceX(right), b = dc->ToSurfaceY(bottom);
  Painter painter(*dc->surface(), dc->effective_clip());
  if (!PenDrawn(*dc)) {
    if (BrushPainter(*dc, painter)) painter.Fill(RECT{l, t, r - 1, b - 1});
    return TRUE;
  }
  const int w = gdi::internal::PenWidth(*dc->pen.object);
  // The pen is centred on the outer pixels of the box; corners stay square.
  const RECT outer{l - w / 2, t - w / 2, r - 1 - w / 2 + w, b - 1 - w / 2 + w};
  const RECT inner{l - w / 2 + w, t - w / 2 + w, r - 1 - w / 2, b - 1 - w / 2};
  const bool hollow = inner.right <= inner.left || inner.bottom <= inner.top;
  if (!hollow && BrushPainter(*dc, painter)) painter.Fill(inner);
  if (w == 1 && !hollow && gdi::internal::DashPatternOf(dc->pen.object->style) != nullptr) {
    const POINT corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    StrokeClosed(*dc, corners, 4);
    return TRUE;
  }
  painter.Use(dc->PixelOf(dc->pen.object->colour), dc->rop2);
  for (int y = painter.FirstRow(outer.top); y < painter.EndRow(outer.bottom); ++y) {
    const bool band = hollow || y < inner.top || y >= inner.bottom;
    SpanMinus(painter, y, Span{outer.left, outer.right}, band ? Span{0, 0} : Span{inner.left, inner.right});
  }
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) return Fail();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (dc->surface() == nullptr || right == left || bottom == top) return TRUE;
  const double l = dc->ToSurfaceX(left), t = dc->ToSurfaceY(top);
  const double r = dc->ToSurfaceX(right), b = dc->ToSurfaceY(bottom);
  const double cx = (l + r) / 2, cy = (t + b) / 2, a = (r - l) / 2, bb = (b - t) / 2;
  Painter fill(*dc->surface(), dc->effective_clip());
  Painter ink(*dc->surface(), dc->effective_clip());
  const bool filled = BrushPainter(*dc, fill);
  const bool outlined = PenDrawn(*dc);
  if (outlined) ink.Use(dc->PixelOf(dc->pen.object->colour), dc->rop2);
  const int w = outlined ? gdi::internal::PenWidth(*dc->pen.object) : 0;
  const int y0 = static_cast<int>(t) - w, y1 = static_cast<int>(b) + w;
  if (w <= 1) {
    // One-pixel outline: the pixels of the filled area with a 4-neighbour
    // outside it.
    auto row = [&](int y) { return EllipseRow(cx, cy, a, bb, y); };
    for (int y = ink.FirstRow(y0); y < ink.EndRow(y1); ++y) {
      const Span here = row(y);
      if (here.empty()) continue;
      const Span up = row(y - 1), down = row(y + 1);
      Span inside{here.left + 1, here.right - 1};
      if (up.empty() || down.empty()) {
        inside = Span{0, 0};
      } else {
        inside.left = std::max({inside.left, up.left, down.left});
        inside.right = std::min({inside.right, up.right, down.right});
      }
      if (!outlined) {
        if (filled) fill.Span(y, here.left, here.right);
        continue;
      }
      if (filled && !inside.empty()) fill.Span(y, inside.left, inside.right);
      SpanMinus(ink, y, here, inside);
    }
    return TRUE;
  }
  // A wide pen is centred on the one-pixel outline, half a pixel inside the box.
  const double outer_grow = w / 2.0 - 0.5, inner_shrink = w / 2.0 + 0.5;
  for (int y = ink.FirstRow(y0); y < ink.EndRow(y1); ++y) {
    const Span outer = EllipseRow(cx, cy, a + outer_grow, bb + outer_grow, y);
    const Span inner = EllipseRow(cx, cy, a - inner_shrink, bb - inner_shrink, y);
    if (filled && !inner.empty()) fill.Span(y, inner.left, inner.right);
    SpanMinus(ink, y, outer, inner);
  }
  return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) return Fail();
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc->surface() == nullptr) return TRUE;
  if (!dc->mapping.Identity()) {
    // Filled by rows of device pixels: map the points, then draw unmapped.
    std::vector<POINT> device(points, points + count);
    for (POINT& p : device) p = POINT{dc->mapping.ToDeviceX(p.x), dc->mapping.ToDeviceY(p.y)};
    const gdi::internal::Mapping saved = dc->mapping;
    dc->mapping = gdi::internal::Mapping{};
    const BOOL done = Polygon(handle, device.data(), count);
    dc->mapping = saved;
    return done;
  }
  Painter fill(*dc->surface(), dc->effective_clip());
  if (BrushPainter(*dc, fill)) {
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
      top = std::min<int>(top, points[i].y);
      bottom = std::max<int>(bottom, points[i].y);
    }
    std::vector<double> crossings;
    for (int y = fill.FirstRow(dc->ToSurfaceY(top)) - dc->origin().y;
         y < fill.EndRow(dc->ToSurfaceY(bottom)) - dc->origin().y; ++y) {
      // Even-odd rule at the pixel centres of row y; an edge counts from its
      // upper end up to, not including, its lower end.
      crossings.clear();
      for (int i = 0; i < count; ++i) {
        POINT a = points[i], b = points[(i + 1) % count];
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        if (y < a.y || y >= b.y) continue;
        crossings.push_back(a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const int from = static_cast<int>(std::ceil(crossings[i] - 1e-9));
        const int to = static_cast<int>(std::ceil(crossings[i + 1] - 1e-9));
        fill.Span(dc->ToSurfaceY(y), dc->ToSurfaceX(from), dc->ToSurfaceX(to));
      }
    }
  }
  StrokeClosed(*dc, points, count);
  return TRUE;
}
