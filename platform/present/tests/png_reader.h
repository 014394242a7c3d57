// Reading PNG files back in tests, as 0x00RRGGBB pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace present_test {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top first
  // Row-major and unchecked: x and y must lie inside the image. At width 380, At(300, 6) reads
  // pixels[2580].
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline bool ReadPng(const std::filesystem::path& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set after the begin call, which fills in the file's own format; PNG_IMAGE_SIZE depends on it.
  png.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return false;
  // Reached only after decoding succeeds, so a failed read leaves image untouched.
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(bytes.size() / 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Alpha is dropped: bytes 80 00 00 FF become 0x000080.
    image.pixels[i] = static_cast<std::uint32_t>(bytes[4 * i]) | (static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8) |
                      (static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16);
  }
  return true;
}

}  // namespace present_test
