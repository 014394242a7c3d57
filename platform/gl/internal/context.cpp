/*
 * Keeps the GL state and carries out the calls that change it, replay lists or clear the buffers.
 * A command enters through Submit, which records it while a list is open and otherwise, or in
 * addition, hands it to Execute. Execute refuses what may not appear between glBegin and glEnd and
 * then dispatches on the op; list replay goes through it as well, so replayed commands meet the
 * same checks as direct ones. A refused call leaves its state unchanged and sets an error, of
 * which the first is held until TakeError. Clearing starts with Bind, which finds the surface and
 * fits the depth buffer to it.
 */
#include "platform/gl/internal/context.h"

#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/gdi/surface.h"

namespace gl::internal {
namespace {

// Bounds the recursion of lists that call each other: a list that calls itself runs 64 levels deep
// and the next call is ignored.
constexpr int kMaxListNesting = 64;
constexpr int kMaxViewport = 16384;

// The calls GL allows between glBegin and glEnd.
bool AllowedInBegin(Op op) {
  // A list call is let through as a whole, because CallList sends each of its commands back
  // through Execute, where this test is applied again.
  return op == Op::kVertex || op == Op::kNormal || op == Op::kIndex || op == Op::kMaterial || op == Op::kCallList ||
         op == Op::kEnd;
}

}  // namespace

void Context::MakeCurrentOn(HDC dc) {
  drawable_ = dc;
  if (viewport_set_) return;
  // Set even when the DC has no surface, so a later DC does not change the viewport; it then stays
  // 0 by 0 until glViewport is executed.
  viewport_set_ = true;
  if (auto surface = gdi::SurfaceOfDC(dc)) {
    viewport_width_ = std::min(surface->width(), kMaxViewport);
    viewport_height_ = std::min(surface->height(), kMaxViewport);
  }
}

void Context::Submit(const Command& command) {
  if (compiling_ != 0) {
    // Commands are recorded unchecked, so a bad argument in a GL_COMPILE list sets its error only
    // when the list is called.
    compiled_.push_back(command);
    if (compile_mode_ != GL_COMPILE_AND_EXECUTE) return;
  }
  Execute(command);
}

void Context::NewList(GLuint list, GLenum mode) {
  if (in_begin_ || compiling_ != 0) return SetError(GL_INVALID_OPERATION);
  if (list == 0) return SetError(GL_INVALID_VALUE);
  if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return SetError(GL_INVALID_ENUM);
  compiling_ = list;
  compile_mode_ = mode;
  compiled_.clear();
  // A list compiled again (each new frame) reuses the old one's memory; the
  // old list stays callable while a list is compiled and executed.
  if (mode == GL_COMPILE) {
    // Nothing executes in GL_COMPILE mode before EndList, so no call can meet the list while its
    // entry is empty. The swap takes over the old vector's capacity and the second clear drops its
    // old commands.
    auto it = lists_.find(list);
    if (it != lists_.end()) {
      compiled_.swap(it->second);
      compiled_.clear();
    }
  }
}

void Context::EndList() {
  if (in_begin_ || compiling_ == 0) return SetError(GL_INVALID_OPERATION);
  lists_[compiling_] = std::move(compiled_);
  // A moved-from vector has unspecified contents, so it is replaced by an empty one.
  compiled_ = {};
  compiling_ = 0;
}

GLenum Context::TakeError() {
  const GLenum error = error_;
  // SetError ignores new errors while one is pending, so this reset is what lets the next one be
  // recorded.
  error_ = GL_NO_ERROR;
  return error;
}

bool* Context::Capability(GLenum cap) {
  switch (cap) {
    case GL_LIGHTING:
      return &lighting_;
    case GL_DEPTH_TEST:
      return &depth_test_;
    case GL_POLYGON_OFFSET_FILL:
      return &polygon_offset_fill_;
    default:
      // The light capabilities are consecutive, so GL_LIGHT0 + 3 yields the switch of lights_[3].
      if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kMaxLights) return &lights_[cap - GL_LIGHT0].enabled;
      return nullptr;
  }
}

void Context::Execute(const Command& c) {
  if (in_begin_ && !AllowedInBegin(c.op)) return SetError(GL_INVALID_OPERATION);
  switch (c.op) {
    case Op::kClearIndex:
      clear_index_ = c.d[0];
      break;
    case Op::kClearDepth:
      // A depth of 1.5 is stored as 1 and a negative one as 0.
      clear_depth_ = std::clamp(c.d[0], 0.0, 1.0);
      break;
    case Op::kClear:
      Clear(c.a);
      break;
    case Op::kEnable:
    case Op::kDisable:
      SetCapability(c.a, c.op == Op::kEnable);
      break;
    case Op::kShadeModel:
      ShadeModel(c.a);
      break;
    case Op::kFrontFace:
      FrontFace(c.a);
      break;
    case Op::kPolygonMode:
      PolygonMode(c.a, c.b);
      break;
    case Op::kPolygonOffset:
      offset_factor_ = c.d[0];
      offset_units_ = c.d[1];
      break;
    case Op::kMaterial:
      SetMaterial(c.a, c.b, c.d);
      break;
    case Op::kLight:
      SetLight(c.a, c.b, c.d);
      break;
    case Op::kCallList:
      CallList(c.a);
      break;
    case Op::kBegin:
      Begin(c.a);
      break;
    case Op::kEnd:
      End();
      break;
    case Op::kVertex:
      Vertex(c.d[0], c.d[1], c.d[2]);
      break;
    case Op::kNormal:
      normal_ = {c.d[0], c.d[1], c.d[2]};
      break;
    case Op::kIndex:
      index_ = c.d[0];
      break;
    case Op::kMatrixMode:
      MatrixMode(c.a);
      break;
    case Op::kLoadIdentity:
      SetMatrix(Matrix::Identity());
      break;
    case Op::kOrtho:
      // Equal bounds would make Ortho divide by zero; the current matrix is left as it was.
      if (c.d[0] == c.d[1] || c.d[2] == c.d[3] || c.d[4] == c.d[5]) return SetError(GL_INVALID_VALUE);
      // The new matrix goes on the right, so it acts on a vertex before the transforms already
      // accumulated.
      SetMatrix(CurrentMatrix().Times(Ortho(c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5])));
      break;
    case Op::kRotate:
      // A zero axis has no rotation; the matrix is kept.
      if (c.d[1] == 0 && c.d[2] == 0 && c.d[3] == 0) break;
      SetMatrix(CurrentMatrix().Times(Rotation(c.d[0], c.d[1], c.d[2], c.d[3])));
      break;
    case Op::kViewport:
      Viewport(c.d);
      break;
  }
}

void Context::SetCapability(GLenum cap, bool enabled) {
  if (bool* flag = Capability(cap)) {
    *flag = enabled;
  } else {
    SetError(GL_INVALID_ENUM);
  }
}

void Context::ShadeModel(GLenum mode) {
  if (mode != GL_FLAT && mode != GL_SMOOTH) return SetError(GL_INVALID_ENUM);
  smooth_ = mode == GL_SMOOTH;
}

void Context::FrontFace(GLenum mode) {
  if (mode != GL_CW && mode != GL_CCW) return SetError(GL_INVALID_ENUM);
  front_ccw_ = mode == GL_CCW;
}

void Context::MatrixMode(GLenum mode) {
  if (mode != GL_MODELVIEW && mode != GL_PROJECTION) return SetError(GL_INVALID_ENUM);
  matrix_mode_ = mode;
}

void Context::SetMatrix(const Matrix& matrix) {
  CurrentMatrix() = matrix;
  // The normal matrix is rebuilt by the next lit vertex rather than here, so a run of matrix calls
  // costs one inversion. A projection change also sets the flag, which only causes a rebuild with
  // the same result.
  normal_matrix_stale_ = true;
}

void Context::Viewport(const std::array<double, 6>& d) {
  if (d[2] < 0 || d[3] < 0) return SetError(GL_INVALID_VALUE);
  viewport_x_ = static_cast<int>(d[0]);
  viewport_y_ = static_cast<int>(d[1]);
  // Larger sizes are reduced without an error: a width of 20000 becomes 16384.
  viewport_width_ = std::min(static_cast<int>(d[2]), kMaxViewport);
  viewport_height_ = std::min(static_cast<int>(d[3]), kMaxViewport);
}

void Context::CallList(GLuint list) {
  auto it = lists_.find(list);
  // An unknown list name and a call nested too deeply are both ignored without an error.
  if (it == lists_.end() || call_depth_ >= kMaxListNesting) return;
  ++call_depth_;
  // The loop holds a reference into lists_. NewList and EndList are not commands, so nothing
  // executed here can replace the vector being walked.
  for (const Command& command : it->second) Execute(command);
  --call_depth_;
}

void Context::PolygonMode(GLenum face, GLenum mode) {
  if (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL) return SetError(GL_INVALID_ENUM);
  switch (face) {
    case GL_FRONT:
      front_mode_ = mode;
      break;
    case GL_BACK:
      back_mode_ = mode;
      break;
    case GL_FRONT_AND_BACK:
      front_mode_ = back_mode_ = mode;
      break;
    default:
      SetError(GL_INVALID_ENUM);
  }
}

void Context::SetMaterial(GLenum face, GLenum pname, const std::array<double, 6>& v) {
  if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) return SetError(GL_INVALID_ENUM);
  // New values go into a copy first, so a refused one leaves both faces untouched. For
  // GL_FRONT_AND_BACK the copy starts from the front material, so its other fields must not reach
  // the back.
  Material changed = face == GL_BACK ? back_material_ : front_material_;
  if (pname == GL_COLOR_INDEXES) {
    changed.ambient_index = v[0];
    changed.diffuse_index = v[1];
    changed.specular_index = v[2];
  } else if (pname == GL_SHININESS) {
    if (v[0] < 0 || v[0] > 128) return SetError(GL_INVALID_VALUE);
    changed.shininess = v[0];
  } else {
    return SetError(GL_INVALID_ENUM);
  }
  // Only the named parameter changes on the other face too.
  auto apply = [&](Material& m) {
    if (pname == GL_COLOR_INDEXES) {
      m.ambient_index = changed.ambient_index;
      m.diffuse_index = changed.diffuse_index;
      m.specular_index = changed.specular_index;
    } else {
      m.shininess = changed.shininess;
    }
  };
  // GL_FRONT_AND_BACK passes both tests and so updates both materials.
  if (face != GL_BACK) apply(front_material_);
  if (face != GL_FRONT) apply(back_material_);
}

void Context::SetLight(GLenum light, GLenum pname, const std::array<double, 6>& v) {
  if (light < GL_LIGHT0 || light >= GL_LIGHT0 + kMaxLights) return SetError(GL_INVALID_ENUM);
  Light& l = lights_[light - GL_LIGHT0];
  switch (pname) {
    case GL_DIFFUSE:
      l.diffuse = {v[0], v[1], v[2], v[3]};
      break;
    case GL_SPECULAR:
      l.specular = {v[0], v[1], v[2], v[3]};
      break;
    case GL_POSITION:
      // The position is fixed in eye coordinates with the model-view matrix of this moment. Later
      // matrix changes do not move the light, so the order of the light and matrix calls matters.
      l.position = model_view_.Apply({v[0], v[1], v[2], v[3]});
      break;
    default:
      SetError(GL_INVALID_ENUM);
  }
}

bool Context::Bind(RasterTarget& target) {
  // The surface is looked up for each draw or clear, and the shared pointer keeps it alive while
  // the raw pointer in target is used.
  surface_ = gdi::SurfaceOfDC(drawable_);
  if (!surface_ || surface_->format() != gdi::PixelFormat::kIndexed8) {
    surface_.reset();
    return false;
  }
  const int width = surface_->width();
  const int height = surface_->height();
  if (width != depth_width_ || height != depth_height_) {
    // A change of size discards all stored depths and starts from the farthest value; a 100 x 50
    // surface gets 5000 entries.
    depth_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kDepthMax);
    depth_width_ = width;
    depth_height_ = height;
  }
  // The target borrows the depth buffer's storage, so it must not be used after a later Bind has
  // resized it.
  target = {surface_.get(), depth_.data(), width, height, depth_test_};
  return width > 0 && height > 0;
}

void Context::Clear(GLbitfield mask) {
  // One unknown bit refuses the whole call before either buffer is touched.
  if (mask & ~(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)) return SetError(GL_INVALID_VALUE);
  RasterTarget target;
  if (!Bind(target)) return;
  if (mask & GL_COLOR_BUFFER_BIT) {
    const std::uint8_t index = FragmentIndex(clear_index_);
    for (int y = 0; y < target.height; ++y) std::fill_n(surface_->Row(y), target.width, index);
  }
  // The depth buffer is cleared whether or not the depth test is enabled.
  if (mask & GL_DEPTH_BUFFER_BIT) std::fill(depth_.begin(), depth_.end(), FragmentDepth(clear_depth_));
  surface_.reset();
}

}  // namespace gl::internal
