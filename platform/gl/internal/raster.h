// Rasterising clipped primitives into an 8-bit surface with a depth buffer.
//
// Window y runs up from the bottom edge, so window row y is surface row
// height - 1 - y. A pixel is covered by a triangle when its centre lies inside;
// a centre on an edge shared by two triangles belongs to exactly one of them.
// A line lights one pixel per column (or row, for a steep line) whose centre
// lies between its ends, the last end excluded. A point lights the pixel it
// falls in. Depth is 24-bit fixed point; the test is "less than", and a
// fragment that passes also writes its depth.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl/internal/clip.h"

namespace gdi {
class Surface;
}

namespace gl::internal {

inline constexpr std::uint32_t kDepthMax = 0xFFFFFF;

struct RasterTarget {
  gdi::Surface* surface = nullptr;  // 8-bit
  std::uint32_t* depth = nullptr;   // width x height, window row 0 first
  int width = 0;
  int height = 0;
  bool depth_test = false;
};

// How a primitive's fragments get their index: interpolated, or one index for
// all (flat shading).
struct Shading {
  bool flat = false;
  double flat_index = 0;
};

// Depth offset for filled polygons: factor x the triangle's largest depth
// slope + units x the smallest depth step.
struct DepthOffset {
  bool enabled = false;
  double factor = 0;
  double units = 0;
};

std::uint8_t FragmentIndex(double index);
std::uint32_t FragmentDepth(double z);

// Fills the convex polygon (window coordinates inside the target) as a fan of
// triangles.
void FillPolygon(const RasterTarget& target, const std::vector<WindowVertex>& polygon, const Shading& shading,
                 const DepthOffset& offset);
void DrawLine(const RasterTarget& target, const WindowVertex& a, const WindowVertex& b, const Shading& shading);
void DrawPoint(const RasterTarget& target, const WindowVertex& v);

}  // namespace gl::internal
