// Logical palettes: creation, entries, nearest index, selection and realising.
#include "platform/gdi/palette.h"

#include <algorithm>

#include "platform/gdi/colour.h"
#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/system_palette.h"
#include "platform/win/kernel/last_error.h"

using gdi::internal::PaletteObject;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
      palette->palNumEntries > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The struct declares one entry, but palNumEntries of them must follow in the caller's memory.
  // They are copied, so the caller may free its block afterwards.
  std::vector<PALETTEENTRY> entries(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return gdi::internal::InsertAs<HPALETTE>(std::make_shared<PaletteObject>(std::move(entries)));
}

// With a null buffer the result is the palette's full size, whatever start and count say.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto p = gdi::internal::FindAs<PaletteObject>(palette);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const auto size = static_cast<UINT>(p->entries.size());
  if (entries == nullptr) return size;
  if (start >= size) return 0;
  // The start check above keeps the subtraction from wrapping. With 256 entries, start 250 and
  // count 10, n is 6.
  const UINT n = std::min(count, size - start);
  std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

// Changes the logical palette only; the system palette follows at a later RealizePalette. Stock
// palettes are read-only and give 0 with no error code.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = gdi::internal::FindAs<PaletteObject>(palette);
  if (!p || entries == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const auto size = static_cast<UINT>(p->entries.size());
  if (p->stock() || start >= size) return 0;
  const UINT n = std::min(count, size - start);
  std::copy_n(entries, n, p->entries.begin() + start);
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  auto p = gdi::internal::FindAs<PaletteObject>(palette);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  UINT best = 0;
  // The largest possible distance is 3 * 255 * 255 = 195075, far below this start value, so the
  // first entry is always taken as a candidate.
  int best_distance = 1 << 30;
  for (std::size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lower index on a tie.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

HPALETTE SelectPalette(HDC dc_handle, HPALETTE palette, BOOL force_background) {
  auto dc = gdi::internal::FindDc(dc_handle);
  auto p = gdi::internal::FindAs<PaletteObject>(palette);
  if (!dc || !p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ previous = dc->palette.handle;
  // The slot keeps the object as well as the handle, so RealizePalette can use it without another
  // lookup.
  dc->palette = gdi::internal::Selection<PaletteObject>{palette, p};
  // Only remembered here; RealizePalette reads it to decide whether the palette may claim system
  // entries.
  dc->palette_background = force_background != FALSE;
  return static_cast<HPALETTE>(previous);
}

UINT RealizePalette(HDC dc_handle) {
  auto dc = gdi::internal::FindDc(dc_handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  const PaletteObject& palette = *dc->palette.object;
  // Only a foreground palette realised on the display claims system entries;
  // the default palette is the static colours, which are always there.
  if (dc->dc_kind() == gdi::internal::DcKind::kDisplay && !dc->palette_background && !palette.stock() &&
      gdi::GetScreenSettings().palette_device) {
    // Listeners are told only when the call reports a change, so realising an unchanged palette
    // doesn't set off another round of notifications.
    if (gdi::internal::RealizeIntoSystemPalette(palette.entries)) {
      gdi::internal::NotifySystemPaletteChanged(dc_handle);
    }
  }
  // The count covers the whole logical palette, even when the system palette was left alone.
  return static_cast<UINT>(palette.entries.size());
}

COLORREF GetNearestColor(HDC dc_handle, COLORREF colour) {
  auto dc = gdi::internal::FindDc(dc_handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  // The surface can be null, as for a printer DC between pages; the colour is then resolved
  // without one.
  gdi::Surface* surface = dc->surface();
  if (surface != nullptr && surface->format() == gdi::PixelFormat::kIndexed8) {
    return surface->ColourOfPixel(dc->PixelOf(colour));
  }
  return dc->RgbOf(colour);
}
