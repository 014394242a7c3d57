// PackedDib, NodeRun's input string: a stored 8-bit bitmap with its palette.
// Offsets from the start of the string's block, little-endian:
//      0     4  the string's byte count (the host's; counts the bytes after it)
//      4    40  bitmap information header: u32 header size (40), i32 width,
//               i32 height, u16 planes, u16 bits per pixel, u32 compression,
//               u32 image size, i32 and i32 resolution, u32 colours used,
//               u32 important colours
//     44  1024  256 palette entries: blue, green, red, reserved
//   1068   w*h  pixels, one palette index per byte, rows as stored, no padding
//                (h = |height|)
// The string comes from outside, so it is checked here once, against its own
// byte count, before anything is read from it.
#pragma once

#include <cstdint>

#include "pixolet/lv_types.h"

namespace pixolet {

inline constexpr int kInfoHeaderOffset = 4;
inline constexpr int kInfoHeaderSize = 40;
inline constexpr int kPaletteOffset = 44;
inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = 4 * kPaletteEntries;
inline constexpr int kPixelsOffset = 1068;
static_assert(kPaletteOffset == kInfoHeaderOffset + kInfoHeaderSize);
static_assert(kPixelsOffset == kPaletteOffset + kPaletteBytes);

// A checked bitmap: every byte it points at lies inside the string.
struct PackedDib {
  std::int32_t columns;         // the width
  std::int32_t rows;            // |height|
  const std::uint8_t* palette;  // kPaletteBytes bytes
  const std::uint8_t* pixels;   // columns * rows bytes
};

enum class DibCheck {
  kReady,        // `dib` is filled in
  kOtherHeader,  // the header is not the 40-byte kind: nothing to do
  kMalformed,    // too short for what the header says, or impossible sizes
  kUnsupported,  // not 8 bits per pixel, or compressed
};

DibCheck ReadPackedDib(UHandle input, PackedDib& dib);

}  // namespace pixolet
