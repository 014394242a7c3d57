// The gl* entry points: each becomes a command for the current context.
#include "platform/gl/gl.h"
#include "platform/gl/internal/context.h"

namespace {

using gl::internal::Command;
using gl::internal::Op;

// Without a current context the call is dropped and no error is recorded, because errors are kept
// in the context itself.
void Submit(const Command& command) {
  if (auto* context = gl::internal::Current()) context->Submit(command);
}

// Arguments that a call does not have stay zero, so a Command never carries indeterminate values
// into a display list.
void Submit(Op op, GLenum a = 0, GLenum b = 0, std::array<double, 6> d = {}) { Submit(Command{op, a, b, d}); }

}  // namespace

void glClearIndex(GLfloat c) { Submit(Op::kClearIndex, 0, 0, {c}); }
void glClearDepth(GLclampd depth) { Submit(Op::kClearDepth, 0, 0, {depth}); }
void glClear(GLbitfield mask) { Submit(Op::kClear, mask); }

void glEnable(GLenum cap) { Submit(Op::kEnable, cap); }
void glDisable(GLenum cap) { Submit(Op::kDisable, cap); }
void glShadeModel(GLenum mode) { Submit(Op::kShadeModel, mode); }
void glFrontFace(GLenum mode) { Submit(Op::kFrontFace, mode); }
void glPolygonMode(GLenum face, GLenum mode) { Submit(Op::kPolygonMode, face, mode); }
void glPolygonOffset(GLfloat factor, GLfloat units) { Submit(Op::kPolygonOffset, 0, 0, {factor, units}); }

// Any other pname is sent as 0, which SetMaterial refuses with GL_INVALID_ENUM. Passed on
// unchanged, GL_COLOR_INDEXES would be accepted with one value and set the diffuse and specular
// indices to 0.
void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
  // The single-value form takes only the shininess.
  Submit(Op::kMaterial, face, pname == GL_SHININESS ? pname : 0, {param});
}

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
  if (!params) return;
  // One float is read first, since for GL_SHININESS the caller may point at a single value; the
  // other two are read only for GL_COLOR_INDEXES.
  std::array<double, 6> values{params[0]};
  if (pname == GL_COLOR_INDEXES) values = {params[0], params[1], params[2]};
  Submit(Op::kMaterial, face, pname, values);
}

void glLightfv(GLenum light, GLenum pname, const GLfloat* params) {
  if (!params) return;
  // The values are copied into the command, so a recorded list does not depend on the caller's
  // array afterwards.
  Submit(Op::kLight, light, pname, {params[0], params[1], params[2], params[3]});
}

void glNewList(GLuint list, GLenum mode) {
  if (auto* context = gl::internal::Current()) context->NewList(list, mode);
}

// This goes straight to the context because Submit would record it into the open list, and a
// GL_COMPILE list would then never be closed.
void glEndList() {
  if (auto* context = gl::internal::Current()) context->EndList();
}

// Inside a list only the name is recorded, so the called list is looked up when the outer one
// runs.
void glCallList(GLuint list) { Submit(Op::kCallList, list); }

void glBegin(GLenum mode) { Submit(Op::kBegin, mode); }
void glEnd() { Submit(Op::kEnd); }
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) { Submit(Op::kVertex, 0, 0, {x, y, z}); }
void glNormal3d(GLdouble nx, GLdouble ny, GLdouble nz) { Submit(Op::kNormal, 0, 0, {nx, ny, nz}); }
void glIndexi(GLint c) { Submit(Op::kIndex, 0, 0, {static_cast<double>(c)}); }

void glMatrixMode(GLenum mode) { Submit(Op::kMatrixMode, mode); }
void glLoadIdentity() { Submit(Op::kLoadIdentity); }
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble z_near, GLdouble z_far) {
  Submit(Op::kOrtho, 0, 0, {left, right, bottom, top, z_near, z_far});
}
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) { Submit(Op::kRotate, 0, 0, {angle, x, y, z}); }
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  Submit(Op::kViewport, 0, 0,
         {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)});
}

// Each command runs to its end before its gl* call returns, so there is nothing to wait for.
void glFinish() {}

GLenum glGetError() {
  auto* context = gl::internal::Current();
  return context ? context->TakeError() : GL_NO_ERROR;
}
