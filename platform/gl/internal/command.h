// One recorded call of a display list: the call and its arguments.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gl/gl.h"

namespace gl::internal {

enum class Op : std::uint8_t {
  kClearIndex,
  kClearDepth,
  kClear,
  kEnable,
  kDisable,
  kShadeModel,
  kFrontFace,
  kPolygonMode,
  kPolygonOffset,
  kMaterial,
  kLight,
  kCallList,
  kBegin,
  kEnd,
  kVertex,
  kNormal,
  kIndex,
  kMatrixMode,
  kLoadIdentity,
  kOrtho,
  kRotate,
  kViewport,
};

struct Command {
  Op op;
  GLenum a = 0;  // first enumerant, mask or list name
  GLenum b = 0;  // second enumerant
  std::array<double, 6> d{};
};

}  // namespace gl::internal
