/*
 * Lays out a surface's pixel memory, whether it owns the bytes or borrows them. Both constructors
 * work out the stride first and finish in Lay, which turns the row order into a top row pointer
 * and a signed pitch. Row(y), and PixelAt through it, then need no case for bottom-up storage.
 */
#include "platform/gdi/surface.h"

#include <cstdint>

namespace gdi {

int Surface::StrideFor(int width, PixelFormat format) {
  const int bytes = width * (format == PixelFormat::kIndexed8 ? 1 : 4);
  // Five indexed pixels take 5 bytes and round up to 8; 32-bit rows are multiples of 4 already.
  return (bytes + 3) & ~3;
}

Surface::Surface(PixelFormat format, int width, int height, RowOrder order)
    : format_(format), width_(width), height_(height), stride_(StrideFor(width, format)), row_order_(order) {
  // One cache line more, so that the pixels start on a line: vector writers
  // of whole rows (the frame store's display bitmap) then write whole lines.
  constexpr std::size_t kLine = 64;
  owned_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_) + kLine - 1, 0);
  const auto start = reinterpret_cast<std::uintptr_t>(owned_.data());
  // Skips at most 63 bytes, the spare room allocated above; the outer remainder makes the skip 0
  // when the start is already aligned.
  memory_ = owned_.data() + ((kLine - start % kLine) % kLine);
  Lay(order);
}

Surface::Surface(PixelFormat format, int width, int height, RowOrder order, std::uint8_t* memory)
    : format_(format),
      width_(width),
      height_(height),
      stride_(StrideFor(width, format)),
      row_order_(order),
      memory_(memory) {
  Lay(order);
}

void Surface::Lay(RowOrder order) {
  if (order == RowOrder::kTopDown) {
    top_row_ = memory_;
    pitch_ = stride_;
  } else {
    // With height 3 and stride 8 the top row starts at byte 16 and the pitch is -8, so row 2 is at
    // byte 0.
    top_row_ = memory_ + static_cast<std::ptrdiff_t>(height_ - 1) * stride_;
    pitch_ = -static_cast<std::ptrdiff_t>(stride_);
  }
}

std::uint32_t Surface::PixelAt(int x, int y) const {
  const std::uint8_t* row = Row(y);
  if (format_ == PixelFormat::kIndexed8) return row[x];
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0x00FFFFFF;
}

}  // namespace gdi
