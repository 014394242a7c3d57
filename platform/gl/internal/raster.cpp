/*
 * Turns window-space polygons, lines and points into 8-bit indices on a surface, with depth.
 * FillPolygon cuts a polygon into a fan and hands each triangle, with its own depth offset, to
 * FillTriangle, which finds covered pixels with integer edge functions. DrawLine and DrawPoint
 * pick their pixels in floating point. All three end in Fragment, which runs the depth test and
 * does the writing, so conversion of depth and index is the same for each primitive. The only
 * state carried between calls is the target's two buffers.
 */
#include "platform/gl/internal/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/surface.h"

namespace gl::internal {
namespace {

// Vertices are snapped to 1/256 pixel. Coordinates stay within the surface
// (at most 2^15 pixels, so 2^23 units), so edge products fit in 2^47.
constexpr int kSubpixelBits = 8;
constexpr std::int64_t kOne = std::int64_t{1} << kSubpixelBits;
constexpr std::int64_t kHalf = kOne / 2;

std::int64_t Snap(double v) { return std::llround(v * kOne); }

void Fragment(const RasterTarget& target, int x, int y, double z, double index) {
  const std::uint32_t depth = FragmentDepth(z);
  std::uint32_t& stored =
      target.depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) + static_cast<std::size_t>(x)];
  // With the test off the depth buffer is neither read nor written, so such a fragment leaves no
  // trace for later tests.
  if (target.depth_test) {
    // Strictly less: at equal depth the fragment drawn first stays.
    if (!(depth < stored)) return;
    stored = depth;
  }
  target.surface->Row(target.height - 1 - y)[x] = FragmentIndex(index);
}

struct Edge {
  std::int64_t dx, dy;  // end minus start
  // Twice the signed area of start, end and centre: positive when the centre is left of the edge,
  // zero on it.
  std::int64_t value;   // at the first pixel centre of the row being walked
  std::int64_t bias;    // 0 when the edge owns centres on it, else 1
};

// With the triangle counter-clockwise (y up), an edge owns the centres on it
// when it runs downward, or rightward when flat: left and bottom edges. The
// same edge walked the other way by the neighbouring triangle does not.
Edge MakeEdge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t px, std::int64_t py) {
  Edge e{bx - ax, by - ay, 0, 0};
  e.value = e.dx * (py - ay) - e.dy * (px - ax);
  // Values are integers, so subtracting 1 before a ">= 0" test makes it "> 0", which shuts out
  // centres on the edge.
  e.bias = (e.dy < 0 || (e.dy == 0 && e.dx > 0)) ? 0 : 1;
  return e;
}

// Checks x and y only, since they choose pixels; odd z and index values are dealt with in
// FragmentDepth and FragmentIndex.
bool Finite(const WindowVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void FillTriangle(const RasterTarget& target, WindowVertex a, WindowVertex b, WindowVertex c, const Shading& shading,
                  double z_offset) {
  if (!Finite(a) || !Finite(b) || !Finite(c)) return;
  std::int64_t ax = Snap(a.x), ay = Snap(a.y), bx = Snap(b.x), by = Snap(b.y), cx = Snap(c.x), cy = Snap(c.y);
  // Twice the signed area, taken after snapping: a sliver whose corners snap onto one line counts
  // as empty here, which also keeps the division by area below valid.
  std::int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0) return;
  // Clockwise input: swapping whole vertices along with their snapped positions keeps z and index
  // with their corners and makes all edge values positive inside.
  if (area < 0) {
    std::swap(b, c);
    std::swap(bx, cx);
    std::swap(by, cy);
    area = -area;
  }
  // Pixel centres (p + 1/2) inside the snapped bounding box.
  auto first = [](std::int64_t lo) { return static_cast<int>((lo - kHalf + kOne - 1) >> kSubpixelBits); };
  // Example: lo 1.2 snaps to 307 and gives (307 + 127) >> 8 = 1; hi 5.5 snaps to 1408 and gives
  // 1280 >> 8 = 5. Pixel 5 has its centre on the boundary, so the edge test decides it.
  auto last = [](std::int64_t hi) { return static_cast<int>((hi - kHalf) >> kSubpixelBits); };
  const int x0 = std::max(0, first(std::min({ax, bx, cx})));
  const int x1 = std::min(target.width - 1, last(std::max({ax, bx, cx})));
  const int y0 = std::max(0, first(std::min({ay, by, cy})));
  const int y1 = std::min(target.height - 1, last(std::max({ay, by, cy})));
  if (x0 > x1 || y0 > y1) return;

  const std::int64_t px = x0 * kOne + kHalf;
  const std::int64_t py = y0 * kOne + kHalf;
  // An edge's value reaches the full area at the opposite corner and 0 on the edge itself, so
  // value / area is that corner's weight.
  Edge e_bc = MakeEdge(bx, by, cx, cy, px, py);  // weight of a
  Edge e_ca = MakeEdge(cx, cy, ax, ay, px, py);  // weight of b
  Edge e_ab = MakeEdge(ax, ay, bx, by, px, py);  // weight of c
  const double inverse_area = 1.0 / static_cast<double>(area);
  const double za = a.z + z_offset, zb = b.z + z_offset, zc = c.z + z_offset;

  for (int y = y0; y <= y1; ++y) {
    std::int64_t wa = e_bc.value, wb = e_ca.value, wc = e_ab.value;
    for (int x = x0; x <= x1; ++x) {
      if (wa - e_bc.bias >= 0 && wb - e_ca.bias >= 0 && wc - e_ab.bias >= 0) {
        // The bias takes part in the coverage test only; the raw values add up to the area, so the
        // weights add up to 1.
        const double fa = static_cast<double>(wa) * inverse_area;
        const double fb = static_cast<double>(wb) * inverse_area;
        const double fc = static_cast<double>(wc) * inverse_area;
        const double index = shading.flat ? shading.flat_index : fa * a.index + fb * b.index + fc * c.index;
        Fragment(target, x, y, fa * za + fb * zb + fc * zc, index);
      }
      // One pixel right is kOne units of x, which changes the value by -dy * kOne; one row up adds
      // dx * kOne. The steps are exact integers, so no error builds up.
      wa -= e_bc.dy * kOne;
      wb -= e_ca.dy * kOne;
      wc -= e_ab.dy * kOne;
    }
    e_bc.value += e_bc.dx * kOne;
    e_ca.value += e_ca.dx * kOne;
    e_ab.value += e_ab.dx * kOne;
  }
}

double OffsetOf(const WindowVertex& a, const WindowVertex& b, const WindowVertex& c, const DepthOffset& offset) {
  if (!offset.enabled) return 0;
  const double det = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  double slope = 0;
  // Solves the triangle's plane for its z slopes. An edge-on triangle has none, so it gets the
  // units part alone.
  if (det != 0) {
    const double dzdx = ((b.z - a.z) * (c.y - a.y) - (b.y - a.y) * (c.z - a.z)) / det;
    const double dzdy = ((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x)) / det;
    slope = std::max(std::abs(dzdx), std::abs(dzdy));
  }
  return offset.factor * slope + offset.units / static_cast<double>(kDepthMax);
}

}  // namespace

std::uint8_t FragmentIndex(double index) {
  // The bound keeps the rounded sum below 256: 255.4 becomes 255.
  if (index >= 0 && index < 255.5) return static_cast<std::uint8_t>(index + 0.5);
  if (!std::isfinite(index)) return 0;
  // Keeps the low byte of the rounded index, reduced before the cast because an out-of-range
  // conversion is undefined: 300 gives 44, and -1 gives -1 + 256 = 255.
  double low_bits = std::fmod(std::floor(index + 0.5), 256.0);
  if (low_bits < 0) low_bits += 256;
  return static_cast<std::uint8_t>(low_bits);
}

std::uint32_t FragmentDepth(double z) {
  // Clamping would let NaN through to lround; it counts as farthest instead.
  if (std::isnan(z)) return kDepthMax;
  return static_cast<std::uint32_t>(std::lround(std::clamp(z, 0.0, 1.0) * kDepthMax));
}

void FillPolygon(const RasterTarget& target, const std::vector<WindowVertex>& polygon, const Shading& shading,
                 const DepthOffset& offset) {
  // Written as i + 1 < size so that an empty polygon does not wrap the unsigned size; fewer than
  // three vertices draw nothing.
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
    const double z_offset = OffsetOf(polygon[0], polygon[i], polygon[i + 1], offset);
    FillTriangle(target, polygon[0], polygon[i], polygon[i + 1], shading, z_offset);
  }
}

void DrawLine(const RasterTarget& target, const WindowVertex& a, const WindowVertex& b, const Shading& shading) {
  if (!Finite(a) || !Finite(b)) return;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const double major_start = x_major ? a.x : a.y;
  const double major_delta = x_major ? dx : dy;
  // The larger delta is zero only when both are, so a line without length draws nothing and t
  // never divides by zero.
  if (major_delta == 0) return;
  // Pixels whose centre lies in [start, end) along the major axis.
  int first, last;
  if (major_delta > 0) {
    // From 1.5 to 5.5 this gives pixels 1 to 4; the reverse line, below, gives 5 down to 2, again
    // without its end.
    first = static_cast<int>(std::ceil(major_start - 0.5));
    last = static_cast<int>(std::ceil(major_start + major_delta - 0.5)) - 1;
  } else {
    first = static_cast<int>(std::floor(major_start + major_delta - 0.5)) + 1;
    last = static_cast<int>(std::floor(major_start - 0.5));
  }
  const int major_limit = x_major ? target.width : target.height;
  const int minor_limit = x_major ? target.height : target.width;
  first = std::max(first, 0);
  last = std::min(last, major_limit - 1);
  for (int p = first; p <= last; ++p) {
    // Measured from the unclamped start, so trimming the range to the target does not shift index
    // or depth.
    const double t = (p + 0.5 - major_start) / major_delta;
    const double minor = x_major ? a.y + t * dy : a.x + t * dx;
    const int q = static_cast<int>(std::floor(minor));
    if (q < 0 || q >= minor_limit) continue;
    const double index = shading.flat ? shading.flat_index : a.index + t * (b.index - a.index);
    const double z = a.z + t * (b.z - a.z);
    if (x_major) {
      Fragment(target, p, q, z, index);
    } else {
      Fragment(target, q, p, z, index);
    }
  }
}

void DrawPoint(const RasterTarget& target, const WindowVertex& v) {
  // Negated so that NaN, which fails every comparison, is rejected before the integer casts.
  if (!(v.x >= 0 && v.y >= 0 && v.x < target.width && v.y < target.height)) return;
  const int x = static_cast<int>(std::floor(v.x));
  const int y = static_cast<int>(std::floor(v.y));
  if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
  Fragment(target, x, y, v.z, v.index);
}

}  // namespace gl::internal
