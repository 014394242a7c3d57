// Which DCs have been given the layer's pixel format.
#pragma once

#include "platform/win/kernel/windef.h"

namespace gl::internal {

inline constexpr int kPixelFormat = 1;

bool HasPixelFormat(HDC dc);

}  // namespace gl::internal
