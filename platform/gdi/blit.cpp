// BitBlt, StretchBlt, PatBlt and StretchDIBits.
#include "platform/gdi/blit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/painter.h"
#include "platform/gdi/internal/stretch.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/surface32.h"
#include "platform/gdi/surface8.h"
#include "platform/win/kernel/last_error.h"

using gdi::internal::DeviceContext;

namespace {

// The returned FALSE is also 0, so StretchDIBits can pass it on as its "no rows" result.
BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// A raster operation that needs no source, over a rectangle in DC coordinates.
BOOL Pattern(DeviceContext& dc, int x, int y, int width, int height, DWORD rop) {
  // A DC without a surface succeeds before `rop` is looked at, so even an operation that the
  // switch rejects returns TRUE here.
  if (dc.surface() == nullptr) return TRUE;
  gdi::internal::Painter painter(*dc.surface(), dc.effective_clip());
  switch (rop) {
    case PATCOPY:
      // A null brush paints nothing but still counts as success.
      if (dc.brush.object->style == BS_NULL) return TRUE;
      painter.Use(dc.PixelOf(dc.brush.object->colour), R2_COPYPEN);
      break;
    case DSTINVERT:
      // R2_NOT, R2_BLACK and R2_WHITE take no account of the pen value, so the 0 passed for these
      // three cases is only a filler.
      painter.Use(0, R2_NOT);
      break;
    case BLACKNESS:
      painter.Use(0, R2_BLACK);
      break;
    case WHITENESS:
      painter.Use(0, R2_WHITE);
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  // A negative extent starts at its first pixel and runs backwards, so its lowest pixel is x +
  // width + 1. With x = 10 and width = -3 the pixels are 10, 9 and 8: the left edge is 10 - 3 + 1
  // = 8 and the exclusive right edge, three further on, is 11 (before the surface conversion).
  // Without the + 1 the rectangle would sit one pixel too far left.
  const int l = dc.ToSurfaceX(width < 0 ? x + width + 1 : x);
  const int t = dc.ToSurfaceY(height < 0 ? y + height + 1 : y);
  painter.Fill(RECT{l, t, l + std::abs(width), t + std::abs(height)});
  return TRUE;
}

// Converts both corners and leaves them unsorted: a negative width gives right < left, and that
// order is what tells Stretch to mirror. Pattern sorts its edges instead, since a fill has no
// direction.
RECT DestRect(const DeviceContext& dc, int x, int y, int width, int height) {
  return RECT{dc.ToSurfaceX(x), dc.ToSurfaceY(y), dc.ToSurfaceX(x + width), dc.ToSurfaceY(y + height)};
}

}  // namespace

// An operation that needs a source ends in Pattern's default case and fails there, provided the DC
// has a surface.
BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop) {
  auto dc = gdi::internal::FindDc(dest);
  if (!dc) return Fail(ERROR_INVALID_HANDLE);
  return Pattern(*dc, x, y, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y, int source_width,
                int source_height, DWORD rop) {
  auto to = gdi::internal::FindDc(dest);
  if (!to) return Fail(ERROR_INVALID_HANDLE);
  // Decided before `source` is looked up, so a caller may pass a null source DC with operations
  // such as PATCOPY or BLACKNESS.
  if (!gdi::internal::RopUsesSource(rop)) return Pattern(*to, x, y, width, height, rop);
  if (!gdi::internal::SourceRopKnown(rop)) return Fail(ERROR_INVALID_PARAMETER);
  auto from = gdi::internal::FindDc(source);
  if (!from) return Fail(ERROR_INVALID_HANDLE);
  // The two sides differ: a source without pixels is an error, as there is nothing to read, while
  // a destination without pixels is a successful no-op. The source is tested first, so its error
  // is reported even when nothing could be drawn.
  if (from->surface() == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (to->surface() == nullptr) return TRUE;
  gdi::internal::StretchRequest request;
  request.dest = DestRect(*to, x, y, width, height);
  request.source = RECT{from->ToSurfaceX(source_x), from->ToSurfaceY(source_y),
                        from->ToSurfaceX(source_x + source_width), from->ToSurfaceY(source_y + source_height)};
  request.rop = rop;
  gdi::internal::Stretch(*from->surface(), *to->surface(), request, to->effective_clip());
  return TRUE;
}

// Both sides get the same width and height, so the scale is 1:1, and a negative extent reverses
// both sides together.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, source_x, source_y, width, height, rop);
}

int StretchDIBits(HDC dest, int x, int y, int width, int height, int source_x, int source_y, int source_width,
                  int source_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto to = gdi::internal::FindDc(dest);
  if (!to) return Fail(ERROR_INVALID_HANDLE);
  if (!gdi::internal::RopUsesSource(rop)) {
    return Pattern(*to, x, y, width, height, rop) ? std::abs(source_height) : 0;
  }
  if (bits == nullptr || info == nullptr || !gdi::internal::SourceRopKnown(rop)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int dib_width = h.biWidth;
  // The sign of biHeight carries only the row order, which is read separately below; sizes use the
  // absolute value.
  const int dib_height = std::abs(h.biHeight);
  // Headers longer than 40 bytes pass, because the colour table is found through biSize and not at
  // a fixed offset.
  if (h.biSize < 40 || h.biPlanes != 1 || h.biCompression != BI_RGB || dib_width <= 0 || dib_height == 0 ||
      (h.biBitCount != 8 && h.biBitCount != 32) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const auto order = h.biHeight < 0 ? gdi::RowOrder::kTopDown : gdi::RowOrder::kBottomUp;
  const auto* memory = static_cast<const std::uint8_t*>(bits);
  std::unique_ptr<gdi::Surface> from;
  if (h.biBitCount == 32) {
    from = gdi::Surface32::Borrow(dib_width, dib_height, order, memory);
  } else {
    // A count of 0 means a full table, and larger counts are cut to what 8-bit pixels can address:
    // 0 gives 256, 16 gives 16, 300 gives 256.
    const int used = h.biClrUsed == 0 ? 256 : static_cast<int>(std::min<DWORD>(h.biClrUsed, 256));
    auto indexed = gdi::Surface8::Borrow(dib_width, dib_height, order, memory, used);
    const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
    // Zero-filled, so a palette index with no entry in the DC's palette leaves its colour black.
    std::array<RGBQUAD, 256> colours{};
    for (int i = 0; i < used; ++i) {
      if (usage == DIB_RGB_COLORS) {
        std::memcpy(&colours[static_cast<std::size_t>(i)], table + 4 * i, sizeof(RGBQUAD));
        continue;
      }
      // With DIB_PAL_COLORS the table holds 16-bit indexes into the destination DC's logical
      // palette, hence the step of 2 bytes where RGB entries take 4.
      WORD index;
      std::memcpy(&index, table + 2 * i, sizeof index);
      const auto& entries = to->palette.object->entries;
      if (index < entries.size()) {
        const PALETTEENTRY& e = entries[index];
        colours[static_cast<std::size_t>(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
    indexed->SetColours(0, used, colours.data());
    from = std::move(indexed);
  }
  // Tested only after the header and colours have been handled, so a bad DIB fails even on a DC
  // that has no pixels.
  if (to->surface() == nullptr) return std::abs(source_height);
  gdi::internal::StretchRequest request;
  request.dest = DestRect(*to, x, y, width, height);
  // A bottom-up DIB counts source rows from its bottom edge; turn them into rows
  // from the top, keeping the direction (and so any mirroring).
  int top = source_y, bottom = source_y + source_height;
  if (order == gdi::RowOrder::kBottomUp) {
    // With dib_height = 100, source_y = 10 and source_height = 20, top is 70 and bottom is 90. A
    // negative source_height leaves top > bottom, so the mirroring survives.
    top = dib_height - source_y - source_height;
    bottom = dib_height - source_y;
  }
  request.source = RECT{source_x, top, source_x + source_width, bottom};
  request.rop = rop;
  gdi::internal::Stretch(*from, *to->surface(), request, to->effective_clip());
  // Reports the rows asked for, not the rows left after clipping.
  return std::abs(source_height);
}
