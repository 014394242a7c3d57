// Single pixels.
#include "platform/gdi/internal/dc.h"
#include "platform/gdi/shapes.h"
#include "platform/win/kernel/last_error.h"

namespace {

// The surface pixel of a DC point, when drawing may reach it.
gdi::Surface* Reachable(const gdi::internal::DeviceContext& dc, int x, int y) {
  // Takes surface coordinates, so callers convert first. SetPixel indexes the row with no further
  // test, which means the effective clip must lie within the surface.
  if (dc.surface() == nullptr || !dc.effective_clip().Contains(x, y)) return nullptr;
  return dc.surface();
}

}  // namespace

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  const int sx = dc->ToSurfaceX(x), sy = dc->ToSurfaceY(y);
  gdi::Surface* surface = Reachable(*dc, sx, sy);
  // A clipped point or a DC with no surface gives CLR_INVALID but leaves the last-error code
  // alone, unlike a bad handle.
  if (surface == nullptr) return CLR_INVALID;
  const std::uint32_t pixel = dc->PixelOf(colour);
  std::uint8_t* row = surface->Row(sy);
  if (surface->format() == gdi::PixelFormat::kIndexed8) {
    row[sx] = static_cast<std::uint8_t>(pixel);
  } else {
    reinterpret_cast<std::uint32_t*>(row)[sx] = pixel;
  }
  // Returns the colour actually stored, which on an indexed surface is a table entry and may
  // differ from the one asked for.
  return surface->ColourOfPixel(pixel);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  const int sx = dc->ToSurfaceX(x), sy = dc->ToSurfaceY(y);
  gdi::Surface* surface = Reachable(*dc, sx, sy);
  if (surface == nullptr) return CLR_INVALID;
  // Reading obeys the clip as well, so a clipped-out pixel can't be read.
  return surface->ColourOfPixel(surface->PixelAt(sx, sy));
}
