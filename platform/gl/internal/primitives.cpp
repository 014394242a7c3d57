// Vertices through the transforms and lighting, and the primitives they make
// between glBegin and glEnd, clipped and rasterised.
#include "platform/gl/internal/context.h"

#include <cmath>

#include "platform/gdi/surface.h"

namespace gl::internal {

void Context::Begin(GLenum mode) {
  if (in_begin_) return SetError(GL_INVALID_OPERATION);
  if (mode != GL_POINTS && mode != GL_LINES && mode != GL_QUADS && mode != GL_QUAD_STRIP) {
    return SetError(GL_INVALID_ENUM);
  }
  primitive_ = mode;
  vertices_.clear();
  has_invalid_vertex_ = false;
  in_begin_ = true;
}

void Context::Vertex(double x, double y, double z) {
  // Outside glBegin/glEnd a vertex has no effect.
  if (!in_begin_) return;
  const Vec4 eye = model_view_.Apply({x, y, z, 1});
  double index = index_;
  if (lighting_) {
    if (normal_matrix_stale_) {
      normal_matrix_ = NormalMatrix::Of(model_view_);
      normal_matrix_stale_ = false;
    }
    index = LitIndex(front_material_, lights_, eye, normal_matrix_.Apply(normal_));
  }
  const Vec4 clip = projection_.Apply(eye);
  // A vertex that is not a number (from the caller or from a matrix) ends
  // up in no primitive: the rasteriser's integer sums never see it.
  if (!std::isfinite(clip.x) || !std::isfinite(clip.y) || !std::isfinite(clip.z) || !std::isfinite(clip.w)) {
    has_invalid_vertex_ = true;
  }
  vertices_.push_back({clip, index});
}

void Context::End() {
  if (!in_begin_) return SetError(GL_INVALID_OPERATION);
  in_begin_ = false;
  RasterTarget target;
  if (has_invalid_vertex_ || !Bind(target)) return;
  const std::size_t n = vertices_.size();
  switch (primitive_) {
    case GL_POINTS:
      for (const ClipVertex& v : vertices_) DrawVertexPoint(target, v);
      break;
    case GL_LINES:
      for (std::size_t i = 0; i + 1 < n; i += 2)
        DrawSegment(target, vertices_[i], vertices_[i + 1], vertices_[i + 1].index);
      break;
    case GL_QUADS:
      for (std::size_t i = 0; i + 3 < n; i += 4) {
        polygon_.assign({vertices_[i], vertices_[i + 1], vertices_[i + 2], vertices_[i + 3]});
        DrawPolygon(target, polygon_, vertices_[i + 3].index);
      }
      break;
    case GL_QUAD_STRIP:
      for (std::size_t i = 0; i + 3 < n; i += 2) {
        polygon_.assign({vertices_[i], vertices_[i + 1], vertices_[i + 3], vertices_[i + 2]});
        DrawPolygon(target, polygon_, vertices_[i + 3].index);
      }
      break;
  }
  surface_.reset();
}

WindowVertex Context::ToWindow(const ClipVertex& v) const {
  const double w = v.position.w == 0 ? 1 : v.position.w;
  // Snapped to the rasteriser's 1/256 pixel, so that a vertex meant for a
  // pixel centre or edge lands on it despite rounding in the transforms.
  auto snap = [](double p) { return std::nearbyint(p * 256) / 256; };
  return {snap((v.position.x / w + 1) * viewport_width_ / 2 + viewport_x_),
          snap((v.position.y / w + 1) * viewport_height_ / 2 + viewport_y_), (v.position.z / w + 1) / 2, v.index};
}

void Context::DrawPolygon(const RasterTarget& target, const std::vector<ClipVertex>& polygon, double flat_index) {
  clipped_.assign(polygon.begin(), polygon.end());
  ClipPolygonToVolume(clipped_, clip_scratch_);
  if (clipped_.empty()) return;
  window_polygon_.clear();
  for (const ClipVertex& v : clipped_) window_polygon_.push_back(ToWindow(v));
  double twice_area = 0;
  for (std::size_t i = 0; i < window_polygon_.size(); ++i) {
    const WindowVertex& p = window_polygon_[i];
    const WindowVertex& q = window_polygon_[(i + 1) % window_polygon_.size()];
    twice_area += p.x * q.y - q.x * p.y;
  }
  const bool counter_clockwise = twice_area >= 0;
  const GLenum mode = counter_clockwise == front_ccw_ ? front_mode_ : back_mode_;
  const Shading shading{!smooth_, flat_index};
  if (mode == GL_FILL) {
    ClipPolygonToRect(window_polygon_, window_scratch_, target.width, target.height);
    FillPolygon(target, window_polygon_, shading, {polygon_offset_fill_, offset_factor_, offset_units_});
  } else if (mode == GL_LINE) {
    // The edges are the polygon's own; those that clipping makes are not drawn.
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      DrawSegment(target, polygon[i], polygon[(i + 1) % polygon.size()], flat_index);
    }
  } else {
    for (const ClipVertex& v : polygon) DrawVertexPoint(target, v);
  }
}

void Context::DrawSegment(const RasterTarget& target, ClipVertex a, ClipVertex b, double flat_index) {
  if (!ClipLineToVolume(a, b)) return;
  WindowVertex wa = ToWindow(a);
  WindowVertex wb = ToWindow(b);
  if (!ClipLineToRect(wa, wb, target.width, target.height)) return;
  DrawLine(target, wa, wb, {!smooth_, flat_index});
}

void Context::DrawVertexPoint(const RasterTarget& target, const ClipVertex& v) {
  if (!InsideVolume(v.position)) return;
  DrawPoint(target, ToWindow(v));
}

}  // namespace gl::internal
