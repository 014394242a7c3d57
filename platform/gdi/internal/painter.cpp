/*
 * Mixes a pen value into the clipped pixels of a surface. Fill cuts its rows to the clip bounds
 * and hands them to Span, which cuts each row by the clip rectangles; Span and Plot both end in
 * Write, typed by pixel size. Use must come first, since the initial masks write zeros. The clip
 * rectangles do not overlap, so a pixel is mixed once per span, which XOR relies on.
 */
#include "platform/gdi/internal/painter.h"

#include <algorithm>
#include <cstring>

namespace gdi::internal {

// The clip is held by reference and must outlive the painter unchanged. It must also lie within
// the surface, as it alone bounds the writes.
Painter::Painter(Surface& surface, const RectList& clip)
    : surface_(surface),
      clip_(clip.rects()),
      bounds_(clip.Bounds()),
      indexed_(surface.format() == PixelFormat::kIndexed8),
      mask_(indexed_ ? 0xFFu : 0x00FFFFFFu) {}

void Painter::Use(std::uint32_t pixel, int rop2) {
  // R2_XORPEN is 7, so the table is 0110: set destination bits take ~pixel, clear ones take pixel.
  const unsigned table = static_cast<unsigned>(rop2 - 1) & 15u;
  auto bit = [&](unsigned k) { return (table >> k) & 1u ? 0xFFFFFFFFu : 0u; };
  // Bit (2 * pen + dest) of the table is the result for those two bits.
  on_set_ = ((pixel & bit(3)) | (~pixel & bit(1))) & mask_;
  on_clear_ = ((pixel & bit(2)) | (~pixel & bit(0))) & mask_;
  constant_ = on_set_ == on_clear_;
}

template <class P>
void Painter::Write(P* row, int x0, int x1) const {
  if (constant_) {
    std::fill(row + x0, row + x1, static_cast<P>(on_set_));
    return;
  }
  const P set = static_cast<P>(on_set_);
  const P clear = static_cast<P>(on_clear_);
  const P mask = static_cast<P>(mask_);
  for (int x = x0; x < x1; ++x) {
    const P d = row[x];
    row[x] = static_cast<P>(((d & set) | (~d & clear)) & mask);
  }
}

void Painter::Span(int y, int x0, int x1) {
  if (y < bounds_.top || y >= bounds_.bottom) return;
  std::uint8_t* row = surface_.Row(y);
  for (const RECT& r : clip_) {
    if (y < r.top || y >= r.bottom) continue;
    const int a = std::max<int>(x0, r.left);
    const int b = std::min<int>(x1, r.right);
    if (a >= b) continue;
    if (indexed_) {
      Write(row, a, b);
    } else {
      Write(reinterpret_cast<std::uint32_t*>(row), a, b);
    }
  }
}

void Painter::Plot(int x, int y) {
  if (x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom) return;
  // A single rectangle equals the bounds already tested, and an empty clip has failed that test.
  if (clip_.size() > 1) {
    bool inside = false;
    for (const RECT& r : clip_) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        inside = true;
        break;
      }
    }
    if (!inside) return;
  }
  std::uint8_t* row = surface_.Row(y);
  if (indexed_) {
    Write(row, x, x + 1);
  } else {
    Write(reinterpret_cast<std::uint32_t*>(row), x, x + 1);
  }
}

void Painter::Fill(const RECT& rect) {
  const int top = std::max<int>(rect.top, bounds_.top);
  const int bottom = std::min<int>(rect.bottom, bounds_.bottom);
  for (int y = top; y < bottom; ++y) Span(y, rect.left, rect.right);
}

}  // namespace gdi::internal
