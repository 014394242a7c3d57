/*
 * Cuts convex polygons and line segments against a set of planes, each expressed as a signed
 * distance that is zero or more on the inside. One template handles polygons and another handles
 * lines, and both serve the view volume's six planes and the rectangle's four edges through the
 * distance function they are given. A polygon passes through the planes in turn, the output of one
 * being the input of the next, while a segment only narrows a range along its length and is cut
 * once at the end.
 */
#include "platform/gl/internal/clip.h"

#include <algorithm>
#include <array>
#include <utility>

namespace gl::internal {
namespace {

// All four coordinates are blended before any division by w; the plane distances are linear in
// them, so the cut point lands on the plane.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t) {
  return {{a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t,
           a.position.z + (b.position.z - a.position.z) * t, a.position.w + (b.position.w - a.position.w) * t},
          a.index + (b.index - a.index) * t};
}

WindowVertex Lerp(const WindowVertex& a, const WindowVertex& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.index + (b.index - a.index) * t};
}

// The six planes of the volume as signed distances (inside >= 0).
double VolumeDistance(const ClipVertex& v, int plane) {
  const Vec4& p = v.position;
  switch (plane) {
    case 0:
      return p.w + p.x;
    case 1:
      return p.w - p.x;
    case 2:
      return p.w + p.y;
    case 3:
      return p.w - p.y;
    case 4:
      return p.w + p.z;
    default:
      return p.w - p.z;
  }
}

// The far edges count as inside: x equal to width gives distance 0 and is kept.
struct RectPlanes {
  int width, height;
  double operator()(const WindowVertex& v, int plane) const {
    switch (plane) {
      case 0:
        return v.x;
      case 1:
        return width - v.x;
      case 2:
        return v.y;
      default:
        return height - v.y;
    }
  }
};

template <class Vertex, class Distance>
void ClipPolygon(std::vector<Vertex>& polygon, std::vector<Vertex>& scratch, int planes, Distance distance) {
  // Most polygons lie wholly inside and are kept as they are.
  bool inside = true;
  for (int plane = 0; plane < planes && inside; ++plane) {
    for (const Vertex& v : polygon) {
      // The negated test also treats a NaN distance as outside, which a plain less-than test would
      // not.
      if (!(distance(v, plane) >= 0)) {
        inside = false;
        break;
      }
    }
  }
  if (inside) {
    if (polygon.size() < 3) polygon.clear();
    return;
  }
  for (int plane = 0; plane < planes && !polygon.empty(); ++plane) {
    scratch.clear();
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Vertex& current = polygon[i];
      const Vertex& next = polygon[(i + 1) % n];
      const double dc = distance(current, plane);
      const double dn = distance(next, plane);
      if (dc >= 0) scratch.push_back(current);
      // The signs differ here, so the divisor cannot be zero. With dc = 3 and dn = -1 the cut is
      // at 3 / 4 of the edge. A current vertex exactly on the plane whose next one is outside
      // gives t = 0 and so appears twice.
      if ((dc >= 0) != (dn >= 0)) scratch.push_back(Lerp(current, next, dc / (dc - dn)));
    }
    // Swapping makes the result the next plane's input and lets both buffers keep their memory.
    std::swap(polygon, scratch);
  }
  if (polygon.size() < 3) polygon.clear();
}

template <class Vertex, class Distance>
bool ClipLine(Vertex& a, Vertex& b, int planes, Distance distance) {
  bool inside = true;
  for (int plane = 0; plane < planes && inside; ++plane) inside = distance(a, plane) >= 0 && distance(b, plane) >= 0;
  if (inside) return true;
  // The part still visible runs from t0 to t1. With da = -1 and db = 3 the segment enters at t0 =
  // 0.25; with da = 3 and db = -1 it leaves at t1 = 0.75.
  double t0 = 0, t1 = 1;
  for (int plane = 0; plane < planes; ++plane) {
    const double da = distance(a, plane);
    const double db = distance(b, plane);
    if (da < 0 && db < 0) return false;
    if (da < 0) t0 = std::max(t0, da / (da - db));
    if (db < 0) t1 = std::min(t1, da / (da - db));
  }
  // The segment leaves through one plane before it enters through another, so it passes by a
  // corner without touching the inside.
  if (t0 > t1) return false;
  // Both cuts are measured on the original segment, so a may be replaced only after the new b has
  // been computed.
  const Vertex start = Lerp(a, b, t0);
  b = Lerp(a, b, t1);
  a = start;
  return true;
}

}  // namespace

bool InsideVolume(const Vec4& p) {
  const ClipVertex v{p, 0};
  for (int plane = 0; plane < 6; ++plane) {
    if (VolumeDistance(v, plane) < 0) return false;
  }
  return true;
}

void ClipPolygonToVolume(std::vector<ClipVertex>& polygon, std::vector<ClipVertex>& scratch) {
  ClipPolygon(polygon, scratch, 6, VolumeDistance);
}

bool ClipLineToVolume(ClipVertex& a, ClipVertex& b) { return ClipLine(a, b, 6, VolumeDistance); }

void ClipPolygonToRect(std::vector<WindowVertex>& polygon, std::vector<WindowVertex>& scratch, int width, int height) {
  ClipPolygon(polygon, scratch, 4, RectPlanes{width, height});
}

bool ClipLineToRect(WindowVertex& a, WindowVertex& b, int width, int height) {
  return ClipLine(a, b, 4, RectPlanes{width, height});
}

}  // namespace gl::internal
