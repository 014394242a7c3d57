// Surfaces: the pixel memory every DC draws on. A surface is a rectangle of
// rows, each `stride` bytes long (rounded up to a multiple of 4), stored top row
// first or bottom row first like a DIB. Row(y) always counts from the top.
//
// The primitives pick their kernel by format once per call and then walk rows
// directly; nothing is virtual per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace gdi {

enum class PixelFormat {
  kIndexed8,  // one byte per pixel, an index into the surface's colour table
  kRgb32,     // four bytes per pixel: blue, green, red, 0 (0x00RRGGBB as a uint32_t)
};

enum class RowOrder { kTopDown, kBottomUp };

class Surface {
 public:
  virtual ~Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  PixelFormat format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  RowOrder row_order() const { return row_order_; }
  int bytes_per_pixel() const { return format_ == PixelFormat::kIndexed8 ? 1 : 4; }

  // The first byte of the memory (the DIB bits pointer).
  std::uint8_t* bits() { return memory_; }
  const std::uint8_t* bits() const { return memory_; }

  // Row y counted from the top, and the signed step from one row to the next.
  std::uint8_t* Row(int y) { return top_row_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
  const std::uint8_t* Row(int y) const { return top_row_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
  std::ptrdiff_t pitch() const { return pitch_; }

  // The RGB colour of a pixel value, and the pixel value nearest an RGB colour
  // (only the low 24 bits of `rgb` are read).
  virtual COLORREF ColourOfPixel(std::uint32_t pixel) const = 0;
  virtual std::uint32_t PixelOfColour(COLORREF rgb) const = 0;

  // The pixel at (x, y), which must lie on the surface.
  std::uint32_t PixelAt(int x, int y) const;

  // Row length in bytes for a width and format: rounded up to a multiple of 4.
  static int StrideFor(int width, PixelFormat format);

 protected:
  // Owns fresh zeroed memory.
  Surface(PixelFormat format, int width, int height, RowOrder order);
  // Borrows `memory`, which must outlive the surface.
  Surface(PixelFormat format, int width, int height, RowOrder order, std::uint8_t* memory);

 private:
  void Lay(RowOrder order);

  PixelFormat format_;
  int width_;
  int height_;
  int stride_;
  RowOrder row_order_;
  std::vector<std::uint8_t> owned_;
  std::uint8_t* memory_ = nullptr;
  std::uint8_t* top_row_ = nullptr;
  std::ptrdiff_t pitch_ = 0;
};

}  // namespace gdi
