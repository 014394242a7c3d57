// NodeRun: the stored bitmap into the pixel array and the colour table.
// It keeps no state between calls, so the host may run it on several threads.
#include <cstring>

#include "pixolet/manager_binding.h"
#include "pixolet/node.h"
#include "pixolet/packed_dib.h"

namespace pixolet {
namespace {

void WriteI32(std::uint8_t* p, std::int32_t value) { std::memcpy(p, &value, sizeof value); }

}  // namespace

MgErr NodeRun(UHandle input, UHandle pixels, UHandle colours) {
  PackedDib dib;
  switch (ReadPackedDib(input, dib)) {
    case DibCheck::kReady:
      break;
    case DibCheck::kOtherHeader:
      return kNoErr;  // no output, and no error
    case DibCheck::kMalformed:
      return kArgErr;
    case DibCheck::kUnsupported:
      return kNotSupported;
  }

  // Rows stay in the bitmap's order (bottom row first for a positive height).
  const std::size_t pixel_count = static_cast<std::size_t>(dib.columns) * static_cast<std::size_t>(dib.rows);
  if (const MgErr error = NumericArrayResize(kTypeU8, 2, &pixels, pixel_count); error != kNoErr) return error;
  WriteI32(*pixels, dib.rows);
  WriteI32(*pixels + 4, dib.columns);
  if (pixel_count > 0) std::memcpy(*pixels + 8, dib.pixels, pixel_count);

  // Each entry read as a little-endian u32: reserved, red, green, blue from the
  // top byte down.
  if (const MgErr error = NumericArrayResize(kTypeU32, 1, &colours, kPaletteEntries); error != kNoErr) return error;
  WriteI32(*colours, kPaletteEntries);
  for (int i = 0; i < kPaletteEntries; ++i) {
    const std::uint8_t* entry = dib.palette + 4 * i;
    const std::uint32_t value = static_cast<std::uint32_t>(entry[0]) | static_cast<std::uint32_t>(entry[1]) << 8 |
                                static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
    std::memcpy(*colours + 4 + 4 * i, &value, sizeof value);
  }
  return kNoErr;
}

}  // namespace pixolet
