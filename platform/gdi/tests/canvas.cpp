/*
 * Builds a DIB section with a grey table, selects it into a memory DC, and reads results straight
 * from its pixel memory, so tests see exact stored values and not colours converted by GDI. At
 * turns top-counted coordinates into memory rows, and Marked, Picture and Box all read through it,
 * so they work alike for both row orders and both depths. The bitmap owns the pixel memory, so the
 * pointer to it is valid only as long as the canvas.
 */
#include "platform/gdi/tests/canvas.h"

#include <vector>

namespace gdi_test {

Canvas::Canvas(int width, int height, Format format, bool top_down)
    : width_(width), height_(height), top_down_(top_down), indexed_(format == Format::k8) {
  // BITMAPINFO declares a single colour entry, so the header and all 256 entries are laid out in a
  // byte buffer instead.
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi->bmiHeader.biWidth = width;
  // A negative height asks for top-down rows, a positive one for bottom-up.
  bmi->bmiHeader.biHeight = top_down ? -height : height;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = indexed_ ? 8 : 32;
  bmi->bmiHeader.biCompression = BI_RGB;
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<BYTE>(i);
    table[i] = RGBQUAD{v, v, v, 0};
  }
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint8_t*>(bits);
  // The DC's original bitmap is kept so that the destructor can select it back; a bitmap must not
  // be deleted while selected.
  previous_ = SelectObject(dc_, bitmap_);
  // DIB rows are padded to a multiple of four bytes: 5 pixels at 8 bits take 8 bytes, and at 32
  // bits the 20 bytes need no padding.
  stride_ = ((width * (indexed_ ? 1 : 4)) + 3) & ~3;
}

Canvas::~Canvas() {
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

std::uint32_t Canvas::At(int x, int y) const {
  // In a bottom-up bitmap of height 4, y = 0 is memory row 3. Coordinates are not range-checked.
  const int row = top_down_ ? y : height_ - 1 - y;
  const std::uint8_t* p = bits_ + static_cast<std::ptrdiff_t>(row) * stride_;
  if (indexed_) return p[x];
  return reinterpret_cast<const std::uint32_t*>(p)[x];
}

// Writes pixel memory directly, so the DC's clip region and ROP2 mode have no effect. The row
// order does not matter because every row gets the same value.
void Canvas::Clear(std::uint32_t value) {
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* p = bits_ + static_cast<std::ptrdiff_t>(y) * stride_;
    for (int x = 0; x < width_; ++x) {
      if (indexed_) {
        p[x] = static_cast<std::uint8_t>(value);
      } else {
        reinterpret_cast<std::uint32_t*>(p)[x] = value;
      }
    }
  }
}

std::set<std::pair<int, int>> Canvas::Marked(std::uint32_t background) const {
  std::set<std::pair<int, int>> points;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (At(x, y) != background) points.emplace(x, y);
    }
  }
  return points;
}

std::vector<std::string> Canvas::Picture(std::uint32_t background, bool digits) const {
  std::vector<std::string> rows;
  for (int y = 0; y < height_; ++y) {
    std::string row;
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t v = At(x, y);
      // The background test comes first, so a background below 16 still prints as '.' and not as
      // its digit.
      if (v == background) {
        row += '.';
      } else if (digits && v < 16) {
        row += "0123456789ABCDEF"[v];
      } else {
        row += '#';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

RECT Canvas::Box(std::uint32_t background) const {
  // Starts inside out, so the first marked pixel sets all four edges.
  RECT box{width_, height_, 0, 0};
  bool any = false;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (At(x, y) == background) continue;
      any = true;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      // Right and bottom are exclusive, as usual for a RECT: a single point (3, 2) gives {3, 2, 4,
      // 3}.
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return any ? box : RECT{0, 0, 0, 0};
}

}  // namespace gdi_test
