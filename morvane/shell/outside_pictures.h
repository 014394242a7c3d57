// The pictures in the outside client's block: each a 40-byte bitmap header,
// 256 colours and |height| rows of `width` 8-bit pixels, one right behind the
// other after the frame's pixel rows.
#pragma once

#include <cstddef>

#include "platform/gdi/bitmap.h"

namespace morvane::shell {

// An 8-bit drawing surface: rows of exactly `width` bytes (a multiple of 4),
// top row first when `height` is negative, with its 256 colours.
struct SurfacePicture {
  LONG width = 0;
  LONG height = 0;
  const RGBQUAD* colours = nullptr;
  const unsigned char* bits = nullptr;
};

// Bytes the picture takes in the block.
std::size_t PictureBytes(const SurfacePicture& picture);

// Writes `picture` at `at` of the `size` bytes of `block`; the offset behind
// it, or 0 (nothing written) for an empty picture or one that does not fit.
std::size_t PutPicture(unsigned char* block, std::size_t size, std::size_t at, const SurfacePicture& picture);

}  // namespace morvane::shell
