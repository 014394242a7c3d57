// Clipping: polygons and lines against the view volume (-w <= x, y, z <= w) in
// clip coordinates, and then against the surface's rectangle in window
// coordinates so that the rasteriser's fixed-point sums stay small. Every
// attribute is interpolated linearly along a cut edge.
#pragma once

#include <vector>

#include "platform/gl/internal/matrix.h"

namespace gl::internal {

struct ClipVertex {
  Vec4 position;  // clip coordinates
  double index = 0;
};

struct WindowVertex {
  double x = 0, y = 0;  // window pixels, y up from the bottom edge
  double z = 0;         // depth 0..1
  double index = 0;
};

bool InsideVolume(const Vec4& p);

// Clips the convex polygon `polygon` in place; empty when nothing is left.
void ClipPolygonToVolume(std::vector<ClipVertex>& polygon, std::vector<ClipVertex>& scratch);
// Clips the segment in place; false when nothing is left.
bool ClipLineToVolume(ClipVertex& a, ClipVertex& b);

// The same against 0 <= x <= width, 0 <= y <= height.
void ClipPolygonToRect(std::vector<WindowVertex>& polygon, std::vector<WindowVertex>& scratch, int width, int height);
bool ClipLineToRect(WindowVertex& a, WindowVertex& b, int width, int height);

}  // namespace gl::internal
