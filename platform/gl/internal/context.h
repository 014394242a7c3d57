// A rendering context: the GL state, the display lists, and the primitive
// being assembled between glBegin and glEnd. The gl* calls reach the current
// context through Current(); each call either executes or, while a list is
// being compiled, is recorded (Submit).
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gl/gl.h"
#include "platform/gl/internal/clip.h"
#include "platform/gl/internal/command.h"
#include "platform/gl/internal/lighting.h"
#include "platform/gl/internal/matrix.h"
#include "platform/gl/internal/raster.h"
#include "platform/win/kernel/windef.h"

namespace gl::internal {

class Context {
 public:
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Draws into `dc` from now on; the first DC also sets the viewport to its
  // surface's size, as GL does when a context is first made current.
  void MakeCurrentOn(HDC dc);

  // Records the call while a list is compiled (and runs it too in
  // GL_COMPILE_AND_EXECUTE), else runs it.
  void Submit(const Command& command);

  // Calls that are never compiled into a list.
  void NewList(GLuint list, GLenum mode);
  void EndList();
  GLenum TakeError();

 private:
  void Execute(const Command& command);
  void SetError(GLenum error) {
    if (error_ == GL_NO_ERROR) error_ = error;
  }
  bool* Capability(GLenum cap);
  Matrix& CurrentMatrix() { return matrix_mode_ == GL_PROJECTION ? projection_ : model_view_; }

  void CallList(GLuint list);
  void Clear(GLbitfield mask);
  void Begin(GLenum mode);
  void End();
  void Vertex(double x, double y, double z);
  void SetMaterial(GLenum face, GLenum pname, const std::array<double, 6>& values);
  void SetLight(GLenum light, GLenum pname, const std::array<double, 6>& values);
  void PolygonMode(GLenum face, GLenum mode);
  // Execute's state commands.
  void SetCapability(GLenum cap, bool enabled);
  void ShadeModel(GLenum mode);
  void FrontFace(GLenum mode);
  void MatrixMode(GLenum mode);
  void SetMatrix(const Matrix& matrix);
  void Viewport(const std::array<double, 6>& d);

  // The target of the drawable's surface, or false when it has no 8-bit
  // surface; the depth buffer follows the surface's size.
  bool Bind(RasterTarget& target);
  WindowVertex ToWindow(const ClipVertex& v) const;
  void DrawPolygon(const RasterTarget& target, const std::vector<ClipVertex>& polygon, double flat_index);
  void DrawSegment(const RasterTarget& target, ClipVertex a, ClipVertex b, double flat_index);
  void DrawVertexPoint(const RasterTarget& target, const ClipVertex& v);

  HDC drawable_ = nullptr;
  bool viewport_set_ = false;
  std::shared_ptr<gdi::Surface> surface_;  // kept while a call draws
  GLenum error_ = GL_NO_ERROR;

  // Display lists.
  std::unordered_map<GLuint, std::vector<Command>> lists_;
  GLuint compiling_ = 0;
  GLenum compile_mode_ = GL_COMPILE;
  std::vector<Command> compiled_;
  int call_depth_ = 0;

  // Buffers and clearing.
  double clear_index_ = 0;
  double clear_depth_ = 1;
  std::vector<std::uint32_t> depth_;
  int depth_width_ = 0;
  int depth_height_ = 0;

  // Switches.
  bool lighting_ = false;
  bool depth_test_ = false;
  bool polygon_offset_fill_ = false;
  bool smooth_ = true;
  bool front_ccw_ = true;
  GLenum front_mode_ = GL_FILL;
  GLenum back_mode_ = GL_FILL;
  double offset_factor_ = 0;
  double offset_units_ = 0;

  // Lighting.
  Material front_material_;
  Material back_material_;
  std::array<Light, kMaxLights> lights_ = DefaultLights();

  // Transforms.
  GLenum matrix_mode_ = GL_MODELVIEW;
  Matrix model_view_;
  Matrix projection_;
  NormalMatrix normal_matrix_;
  bool normal_matrix_stale_ = false;
  int viewport_x_ = 0, viewport_y_ = 0, viewport_width_ = 0, viewport_height_ = 0;

  // Current vertex attributes and the primitive being assembled.
  Vec3 normal_{0, 0, 1};
  double index_ = 1;
  bool in_begin_ = false;
  bool has_invalid_vertex_ = false;  // the primitive is dropped
  GLenum primitive_ = GL_POINTS;
  std::vector<ClipVertex> vertices_;
  std::vector<ClipVertex> polygon_;
  std::vector<ClipVertex> clipped_;
  std::vector<ClipVertex> clip_scratch_;
  std::vector<WindowVertex> window_polygon_;
  std::vector<WindowVertex> window_scratch_;
};

// The calling thread's current context, or null.
Context* Current();

}  // namespace gl::internal
