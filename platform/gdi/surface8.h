// The 8-bit palettised surface: one byte per pixel, an index into a table of up
// to 256 colours. Drawing an RGB colour writes the index of the nearest table
// entry (see colour.h for the rule); the nearest-index lookups of the table are
// cached until the table changes. Like every surface, it is drawn on by one
// thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/surface.h"

namespace gdi {

class Surface8 final : public Surface {
 public:
  // A zeroed surface with a black table of `colour_count` entries (1 to 256).
  static std::shared_ptr<Surface8> Create(int width, int height, RowOrder order, int colour_count = 256);
  // A surface over memory the caller keeps alive (for StretchDIBits sources).
  static std::unique_ptr<Surface8> Borrow(int width, int height, RowOrder order, const std::uint8_t* memory,
                                          int colour_count);

  int colour_count() const { return colour_count_; }
  const RGBQUAD& colour(int index) const { return table_[static_cast<std::size_t>(index)]; }
  const std::array<RGBQUAD, 256>& colour_table() const { return table_; }

  // Copies entries into the table from `start`; returns how many were set.
  int SetColours(int start, int count, const RGBQUAD* colours);

  // Index of the nearest table entry: smallest sum of squared red, green and
  // blue differences, the lowest index on a tie. The reserved byte is ignored.
  std::uint8_t NearestIndex(COLORREF rgb) const;

  COLORREF ColourOfPixel(std::uint32_t pixel) const override;
  std::uint32_t PixelOfColour(COLORREF rgb) const override { return NearestIndex(rgb); }

 private:
  Surface8(int width, int height, RowOrder order, int colour_count);
  Surface8(int width, int height, RowOrder order, std::uint8_t* memory, int colour_count);

  int colour_count_;
  std::array<RGBQUAD, 256> table_{};
  mutable std::unordered_map<COLORREF, std::uint8_t> nearest_cache_;
};

}  // namespace gdi
