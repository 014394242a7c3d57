/*
 * Turns the raw bytes of the console's shared memories into host values. The span functions cut a
 * whole frame mapping into frame, console block and camera block at offsets fixed at compile time,
 * and the readers decode those pieces into words, scales or pixels. CommandText and
 * ParseSerialList do the same for text in the command mapping. No state is kept; the returned
 * spans point into the caller's mapping and last only as long as it does.
 */
#include "components/capture/subscriber/console_blocks.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/sys_utils.h"

namespace components::capture {

std::uint32_t BigEndianWord(std::span<const std::uint8_t, kConsoleBlockBytes> block, std::size_t at) {
  // Offsets past 252 are pulled back so that all four bytes lie in the block: 255 reads the word
  // at 252.
  at = std::min(at, kConsoleBlockBytes - 4);
  return std::uint32_t{block[at]} << 24 | std::uint32_t{block[at + 1]} << 16 | std::uint32_t{block[at + 2]} << 8 |
         block[at + 3];
}

std::uint32_t LittleEndianWord(std::span<const std::uint8_t, kConsoleBlockBytes> block, std::size_t at) {
  at = std::min(at, kConsoleBlockBytes - 4);
  return std::uint32_t{block[at + 3]} << 24 | std::uint32_t{block[at + 2]} << 16 | std::uint32_t{block[at + 1]} << 8 |
         block[at];
}

CameraBlockValues ReadCameraBlock(std::span<const std::uint8_t, kConsoleBlockBytes> stored) {
  CameraBlockValues values;
  std::copy(stored.begin(), stored.end(), values.swapped.begin());
  std::swap(values.swapped[6], values.swapped[7]);
  std::swap(values.swapped[8], values.swapped[9]);
  values.IBP = stored[kIBPFlag] == '1';
  // The integer is converted by value, not reinterpreted as float bits: a stored 50 becomes 50.0.
  // Values above 2^24 may be rounded.
  values.HScale = static_cast<float>(LittleEndianWord(stored, kPitchH));
  values.VScale = static_cast<float>(LittleEndianWord(stored, kPitchV));
  return values;
}

std::span<const std::uint8_t, kConsoleFrameBytes> FrameOf(std::span<const std::uint8_t, kFrameMappingBytes> mapping) {
  return mapping.subspan<0, kConsoleFrameBytes>();
}
std::span<const std::uint8_t, kConsoleBlockBytes> ConsoleBlockOf(
    std::span<const std::uint8_t, kFrameMappingBytes> mapping) {
  return mapping.subspan<kConsoleBlockOffset, kConsoleBlockBytes>();
}
std::span<const std::uint8_t, kConsoleBlockBytes> CameraBlockOf(
    std::span<const std::uint8_t, kFrameMappingBytes> mapping) {
  return mapping.subspan<kCameraBlockOffset, kConsoleBlockBytes>();
}

std::vector<double> FramePixelsHalved(std::span<const std::uint8_t, kConsoleFrameBytes> frame) {
  std::vector<double> values(static_cast<std::size_t>(kConsoleSide) * kConsoleSide);
  for (int r = 0; r < kConsoleSide; ++r) {
    for (int c = 0; c < kConsoleSide; ++c) {
      const std::size_t at = 2 * (static_cast<std::size_t>(r) * kConsoleSide + c);
      // The cast makes the pixel signed: bytes FF FF combine to 65535, become -1 and are stored as
      // -0.5.
      const auto pixel = static_cast<std::int16_t>(frame[at] | frame[at + 1] << 8);  // little-endian
      // Row 1, column 2 is read from byte 2 * (124 + 2) = 252 and lands in element 1 + 2 * 124 =
      // 249.
      values[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * kConsoleSide] = pixel / 2.0;
    }
  }
  return values;
}

std::string CommandText(std::span<const std::uint8_t> mapping) {
  const std::span<const std::uint8_t> text = mapping.first(std::min(mapping.size(), kCommandTextMax));
  const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
  return std::string(text.begin(), end);
}

SerialNumbers ParseSerialList(const std::string& text) {
  SerialNumbers serials{};
  std::size_t entry = 0;
  std::size_t start = 0;
  while (entry < serials.size()) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the length is npos, which takes the rest of the text. An empty part
    // still uses up its entry: "12,,7" gives 12, 0, 7.
    serials[entry++] = vcl::StrToIntDef(text.substr(start, comma == std::string::npos ? comma : comma - start), 0);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return serials;
}

}  // namespace components::capture
