/*
 * Checks a packed bitmap string against its own byte count and gives back pointers into it,
 * copying neither palette nor pixels, so the result can be used only while the input block stays
 * in place. Header fields are put together byte by byte, which needs no alignment. The checks go
 * from count to header to sizes, each reading only what the earlier ones have covered.
 */
#include "pixolet/packed_dib.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace pixolet {
namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

DibCheck ReadPackedDib(UHandle input, PackedDib& dib) {
  if (!input || !*input) return DibCheck::kMalformed;
  const std::uint8_t* block = *input;
  std::int32_t count;  // the host's own field, in its own byte order
  std::memcpy(&count, block, sizeof count);
  // The comparison is signed, so a negative count ends here and the later cast to unsigned cannot
  // make it look huge.
  if (count < kInfoHeaderSize) return DibCheck::kMalformed;

  const std::uint8_t* info = block + kInfoHeaderOffset;
  if (ReadU32(info) != kInfoHeaderSize) return DibCheck::kOtherHeader;
  const std::int32_t width = ReadI32(info + 4);
  const std::int64_t rows = std::llabs(static_cast<std::int64_t>(ReadI32(info + 8)));
  const std::uint16_t bits_per_pixel = ReadU16(info + 14);
  const std::uint32_t compression = ReadU32(info + 16);
  if (bits_per_pixel != 8 || compression != 0) return DibCheck::kUnsupported;
  // A height of -2^31 has no positive row count that fits an array size.
  if (width < 0 || rows > std::numeric_limits<std::int32_t>::max()) return DibCheck::kMalformed;

  // Sizes in 64 bits: width * rows may pass 2^32.
  const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows);
  // For 4 x -3 this is 40 + 1024 + 12 = 1076: a count of 1075 is refused, and a longer string
  // passes with its extra bytes ignored.
  const std::uint64_t needed = kInfoHeaderSize + kPaletteBytes + pixel_bytes;
  if (static_cast<std::uint64_t>(count) < needed) return DibCheck::kMalformed;

  dib = {width, static_cast<std::int32_t>(rows), block + kPaletteOffset, block + kPixelsOffset};
  return DibCheck::kReady;
}

}  // namespace pixolet
