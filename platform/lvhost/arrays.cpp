/*
 * Turns host blocks back into vectors and prints them as text. Both readers take the leading int32
 * sizes through ReadSizes, compare the element count these imply with the rest of the block, and
 * copy only when it fits. The result is a copy, so it outlives a later resize or disposal of the
 * handle.
 */
#include "platform/lvhost/arrays.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/lvhost/handle.h"

namespace lvhost {
namespace {

// The dimension sizes at the start of the block, when the block holds them and
// none is negative.
std::optional<std::vector<std::int32_t>> ReadSizes(UHandle handle, int dims) {
  // The null tests come first because HandleSize follows the handle to its block. Passing means at
  // least 4 * dims bytes, so the readers can subtract that header without wrapping.
  if (!handle || !*handle || HandleSize(handle) < 4 * static_cast<std::size_t>(dims)) return std::nullopt;
  std::vector<std::int32_t> sizes(dims);
  std::memcpy(sizes.data(), *handle, 4 * sizes.size());
  for (std::int32_t size : sizes) {
    if (size < 0) return std::nullopt;
  }
  return sizes;
}

}  // namespace

std::optional<U8Array2D> ReadU8Array2D(UHandle handle) {
  const auto sizes = ReadSizes(handle, 2);
  if (!sizes) return std::nullopt;
  // Widened before multiplying, so two int32 sizes cannot overflow. Sizes 3 and 4 give 12, which
  // just fits a 20-byte block (20 - 8).
  const auto count = static_cast<std::uint64_t>((*sizes)[0]) * static_cast<std::uint64_t>((*sizes)[1]);
  if (count > HandleSize(handle) - 8) return std::nullopt;
  U8Array2D array{(*sizes)[0], (*sizes)[1], std::vector<std::uint8_t>(count)};
  if (count > 0) std::memcpy(array.elements.data(), *handle + 8, count);
  return array;
}

std::optional<std::vector<std::uint32_t>> ReadU32Array1D(UHandle handle) {
  const auto sizes = ReadSizes(handle, 1);
  if (!sizes) return std::nullopt;
  const auto count = static_cast<std::uint64_t>((*sizes)[0]);
  // Room counted in whole elements: 18 bytes leave (18 - 4) / 4 = 3, so a size of 4 is refused.
  if (count > (HandleSize(handle) - 4) / 4) return std::nullopt;
  std::vector<std::uint32_t> values(count);
  if (count > 0) std::memcpy(values.data(), *handle + 4, 4 * count);
  return values;
}

void PrintPixels(std::ostream& out, const U8Array2D& pixels) {
  out << "pixels " << pixels.rows << " x " << pixels.columns << "\n";
  for (std::int32_t row = 0; row < pixels.rows; ++row) {
    std::string line;
    for (std::int32_t column = 0; column < pixels.columns; ++column) {
      char text[8];
      std::snprintf(text, sizeof text, "%s%02x", column > 0 ? " " : "",
                    pixels.elements[static_cast<std::size_t>(row) * pixels.columns + column]);
      line += text;
    }
    out << line << "\n";
  }
}

void PrintColours(std::ostream& out, const std::vector<std::uint32_t>& colours) {
  constexpr std::size_t kPerLine = 8;
  out << "colours " << colours.size() << "\n";
  for (std::size_t first = 0; first < colours.size(); first += kPerLine) {
    char text[24];
    std::snprintf(text, sizeof text, "%03zu:", first);
    std::string line = text;
    // The last line may be short: 10 colours print as 000 with eight values and 008 with two.
    for (std::size_t i = first; i < colours.size() && i < first + kPerLine; ++i) {
      std::snprintf(text, sizeof text, " %08" PRIx32, colours[i]);
      line += text;
    }
    out << line << "\n";
  }
}

}  // namespace lvhost
