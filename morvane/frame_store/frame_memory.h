// How much frame memory the frame store may take: the limits installed with
// Morvane's neighbours (neighbours.h), through which tests also run the store
// out of memory.
//
// Every frame of the store has the full 2048 x 2048 pixels. The pixels are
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

// Bytes one 16-bit frame object takes once filled: header area, pixels and
// row pointers.
inline constexpr std::size_t kFrameObjectBytes =
    4160 + std::size_t{kFrameRows} * kFrameCols * sizeof(short) + std::size_t{kFrameRows} * sizeof(void*);

// The most numbered frames the store may hold (at least 1).
int MaxFrameObjects();

// Whether the next frame may be allocated.
bool MayAllocateFrame();

}  // namespace morvane
