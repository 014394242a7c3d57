// The 32-bit surface: blue, green, red and an unused byte per pixel, which
// drawing leaves 0. Window surfaces and bitmaps compatible with the display are
// of this format.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/surface.h"

namespace gdi {

class Surface32 final : public Surface {
 public:
  static std::shared_ptr<Surface32> Create(int width, int height, RowOrder order);
  static std::unique_ptr<Surface32> Borrow(int width, int height, RowOrder order, const std::uint8_t* memory);

  COLORREF ColourOfPixel(std::uint32_t pixel) const override;
  std::uint32_t PixelOfColour(COLORREF rgb) const override;

  // The pixel value of an RGB colour, without a surface.
  static constexpr std::uint32_t Pack(COLORREF rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }

 private:
  Surface32(int width, int height, RowOrder order);
  Surface32(int width, int height, RowOrder order, std::uint8_t* memory);
};

}  // namespace gdi
