// Builds the bytes of a node input string (what follows its byte count): the
// 40-byte bitmap information header, 256 palette entries and the pixels.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pixolet_test {

struct DibShape {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t header_size = 40;
  std::uint16_t bits_per_pixel = 8;
  std::uint32_t compression = 0;
};

inline void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Palette entry i is blue i, green 255 - i, red i / 2, reserved 0, unless set
// otherwise with SetPaletteEntry.
inline std::vector<std::uint8_t> MakePackedDib(const DibShape& shape, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> bytes(40 + 1024 + pixels.size());
  PutU32(bytes, 0, shape.header_size);
  PutU32(bytes, 4, static_cast<std::uint32_t>(shape.width));
  PutU32(bytes, 8, static_cast<std::uint32_t>(shape.height));
  PutU32(bytes, 12, 1u | static_cast<std::uint32_t>(shape.bits_per_pixel) << 16);  // planes 1
  PutU32(bytes, 16, shape.compression);
  PutU32(bytes, 20, static_cast<std::uint32_t>(pixels.size()));
  PutU32(bytes, 32, 256);
  for (int i = 0; i < 256; ++i) {
    bytes[40 + 4 * i] = static_cast<std::uint8_t>(i);
    bytes[40 + 4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    bytes[40 + 4 * i + 2] = static_cast<std::uint8_t>(i / 2);
  }
  if (!pixels.empty()) std::memcpy(bytes.data() + 1064, pixels.data(), pixels.size());
  return bytes;
}

inline void SetPaletteEntry(std::vector<std::uint8_t>& bytes, int index,
                            std::array<std::uint8_t, 4> blue_green_red_reserved) {
  std::memcpy(bytes.data() + 40 + 4 * index, blue_green_red_reserved.data(), 4);
}

inline std::vector<std::uint8_t> CountingPixels(std::size_t count, std::uint8_t first = 0) {
  std::vector<std::uint8_t> pixels(count);
  for (std::size_t i = 0; i < count; ++i) pixels[i] = static_cast<std::uint8_t>(first + i);
  return pixels;
}

}  // namespace pixolet_test
