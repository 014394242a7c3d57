/*
 * Creates 32-bit surfaces over owned or borrowed memory and converts between their pixel values
 * and COLORREF, which hold red and blue at opposite ends.
 */
#include "platform/gdi/surface32.h"

namespace gdi {

std::shared_ptr<Surface32> Surface32::Create(int width, int height, RowOrder order) {
  // The constructors are private, which puts them out of reach of std::make_shared.
  return std::shared_ptr<Surface32>(new Surface32(width, height, order));
}

std::unique_ptr<Surface32> Surface32::Borrow(int width, int height, RowOrder order, const std::uint8_t* memory) {
  // Borrowed sources are only ever read.
  return std::unique_ptr<Surface32>(new Surface32(width, height, order, const_cast<std::uint8_t*>(memory)));
}

Surface32::Surface32(int width, int height, RowOrder order) : Surface(PixelFormat::kRgb32, width, height, order) {}

Surface32::Surface32(int width, int height, RowOrder order, std::uint8_t* memory)
    : Surface(PixelFormat::kRgb32, width, height, order, memory) {}

// Pixel 0x00112233 gives 0x00332211; the top byte is dropped.
COLORREF Surface32::ColourOfPixel(std::uint32_t pixel) const {
  // 0x00RRGGBB back to COLORREF's 0x00BBGGRR.
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

std::uint32_t Surface32::PixelOfColour(COLORREF rgb) const { return Pack(rgb); }

}  // namespace gdi
