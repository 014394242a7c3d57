// PNG dumps through libpng's simplified writer.
#include "platform/gdi/png.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/surface8.h"
#include "platform/win/kernel/last_error.h"

namespace gdi {

// Copies the surface into tightly packed rows, top row first, in the layout libpng expects, then
// writes it in one call. The other two overloads only find a surface and end here.
bool WritePng(const Surface& surface, const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width());
  image.height = static_cast<png_uint_32>(surface.height());
  const auto width = static_cast<std::size_t>(surface.width());
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> colormap;
  if (surface.format() == PixelFormat::kIndexed8) {
    // The format test is what makes this downcast valid.
    const auto& indexed = static_cast<const Surface8&>(surface);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(indexed.colour_count());
    for (int i = 0; i < indexed.colour_count(); ++i) {
      const RGBQUAD& c = indexed.colour(i);
      colormap.insert(colormap.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
    // One byte a pixel with no row padding, whatever the surface's own stride is.
    pixels.resize(width * image.height);
    for (int y = 0; y < surface.height(); ++y) {
      std::uint8_t* out = pixels.data() + width * static_cast<std::size_t>(y);
      std::memcpy(out, surface.Row(y), width);
      // An index past a short table would make libpng refuse the image.
      for (std::size_t x = 0; x < width; ++x) {
        if (out[x] >= image.colormap_entries) out[x] = 0;
      }
    }
  } else {
    image.format = PNG_FORMAT_RGB;
    pixels.resize(width * 3 * image.height);
    for (int y = 0; y < surface.height(); ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(surface.Row(y));
      std::uint8_t* out = pixels.data() + width * 3 * static_cast<std::size_t>(y);
      for (std::size_t x = 0; x < width; ++x) {
        // A pixel holds red in bits 16-23, green in 8-15 and blue in 0-7, so 0x00112233 becomes
        // the bytes 11 22 33. The top byte is dropped.
        out[3 * x] = static_cast<std::uint8_t>(in[x] >> 16);
        out[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(in[x]);
      }
    }
  }
  // A row stride of 0 tells libpng that the rows are packed, which is why both branches copy
  // without padding. The colour map is passed only for indexed images.
  const int ok =
      png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data());
  if (ok == 0) {
    png_image_free(&image);
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

bool WritePng(HBITMAP bitmap, const std::filesystem::path& path) {
  // The shared pointer keeps the surface alive until the file is written.
  std::shared_ptr<Surface> surface = SurfaceOfBitmap(bitmap);
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return WritePng(*surface, path);
}

bool WritePng(HDC dc, const std::filesystem::path& path) {
  std::shared_ptr<Surface> surface = SurfaceOfDC(dc);
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return WritePng(*surface, path);
}

}  // namespace gdi
