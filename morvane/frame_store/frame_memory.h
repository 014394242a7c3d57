// How much frame memory the frame store may take: the limits installed with
// Morvane's neighbours (neighbours.h), through which tests also run the store
// out of memory.
//
// Every frame of the store has the full 2048 x 2048 pixels, its rows
// FrameRowStride pixels apart. The pixels are
// zeroed memory that the system commits page by page when they are first
// written, so a frame costs little until it holds data; the limit is what the
// machine could back if every frame were filled.
//
//   if (count > morvane::MaxFrameObjects()) return FRAME_ERROR;
//   if (!morvane::MayAllocateFrame()) ... treat as an allocation failure
#pragma once

#include <cstddef>

#include "morvane/frame_files/frame_file.h"

namespace morvane {

// Pixels from one row's start to the next for rows of `cols` pixels of
// `pixel_bytes` bytes: whole cache lines, so that every row starts on a line,
// and one line more where the rows would lie a multiple of 4 KB apart. Rows
// 4 KB apart all fall in the same few cache sets, and a narrow capture then
// keeps only a fraction of its rows in the cache.
constexpr std::size_t FrameRowStride(std::size_t cols, std::size_t pixel_bytes) {
  const std::size_t line = 64 / pixel_bytes;
  std::size_t stride = (cols + line - 1) / line * line;
  if (stride > 0 && stride * pixel_bytes % 4096 == 0) stride += line;
  return stride;
}

// Bytes one 16-bit frame object takes once filled: header area, pixels, the
// line its start is moved by to begin on one, and row pointers.
inline constexpr std::size_t kFrameObjectBytes =
    4160 + std::size_t{kFrameRows} * FrameRowStride(kFrameCols, sizeof(short)) * sizeof(short) + 64 +
    std::size_t{kFrameRows} * sizeof(void*);

// The most numbered frames the store may hold (at least 1).
int MaxFrameObjects();

// Whether the next frame may be allocated.
bool MayAllocateFrame();

}  // namespace morvane
