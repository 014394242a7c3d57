// DIB sections and compatible bitmaps.
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/surface32.h"
#include "platform/gdi/surface8.h"
#include "platform/win/kernel/last_error.h"

namespace {

// Large enough for any window or frame here; keeps width x height x 4 in range.
constexpr int kMaxSide = 32768;

// Zero and negative sides fail too, so a caller with a signed DIB height has to remove the sign
// first.
bool SizeOk(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

HBITMAP Insert(std::shared_ptr<gdi::Surface> surface) {
  return gdi::internal::InsertAs<HBITMAP>(std::make_shared<gdi::internal::BitmapObject>(std::move(surface)));
}

// Gives the 8-bit surface of a memory DC, or null for another kind of DC, no surface or another
// format. The format test has to come before the static cast, which checks nothing itself. The
// shared pointer keeps the surface alive while the caller works on its colours.
std::shared_ptr<gdi::Surface8> Indexed(gdi::internal::DeviceContext& dc) {
  gdi::Surface* s = dc.surface();
  if (dc.dc_kind() != gdi::internal::DcKind::kMemory || s == nullptr || s->format() != gdi::PixelFormat::kIndexed8) {
    return nullptr;
  }
  return std::static_pointer_cast<gdi::Surface8>(dc.surface_ref());
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc_handle, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared before the first check, so every failing return leaves the caller with a null pixel
  // pointer.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || section != nullptr || offset != 0 || info->bmiHeader.biSize < 40 ||
      info->bmiHeader.biPlanes != 1 || info->bmiHeader.biCompression != BI_RGB ||
      (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int width = h.biWidth;
  // The sign of biHeight only chooses the row order; the surface gets the plain row count. A
  // height of -3 means 3 rows, top row first.
  const int height = std::abs(h.biHeight);
  const auto order = h.biHeight < 0 ? gdi::RowOrder::kTopDown : gdi::RowOrder::kBottomUp;
  if (!SizeOk(width, height) || (h.biBitCount != 8 && h.biBitCount != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<gdi::Surface> surface;
  if (h.biBitCount == 32) {
    surface = gdi::Surface32::Create(width, height, order);
  } else {
    auto indexed = gdi::Surface8::Create(width, height, order);
    // The limit of 256 keeps the copy below inside the array. A biClrUsed of 16 reads 64 bytes of
    // RGBQUADs, and entries 16 to 255 stay zero, which is black.
    const int used = h.biClrUsed == 0 ? 256 : static_cast<int>(std::min<DWORD>(h.biClrUsed, 256));
    // The table follows the header, however long the header says it is.
    const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
    std::array<RGBQUAD, 256> colours{};
    if (usage == DIB_RGB_COLORS) {
      std::memcpy(colours.data(), table, static_cast<std::size_t>(used) * sizeof(RGBQUAD));
    } else {
      // The DC is looked up only for palette indexes, so 32-bit sections and RGB tables work with
      // any DC handle, even null.
      auto dc = gdi::internal::FindDc(dc_handle);
      if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      const auto& entries = dc->palette.object->entries;
      for (int i = 0; i < used; ++i) {
        WORD index;
        // The table starts wherever biSize puts it, so the WORD is copied out and not read through
        // a pointer that may be misaligned.
        std::memcpy(&index, table + 2 * i, sizeof index);
        if (index >= entries.size()) continue;  // black
        const PALETTEENTRY& e = entries[index];
        // PALETTEENTRY and RGBQUAD order red and blue differently, so the fields are moved by
        // name; the palette flags are dropped and the reserved byte is 0.
        colours[static_cast<std::size_t>(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
    indexed->SetColours(0, 256, colours.data());
    surface = std::move(indexed);
  }
  // The pointer must be taken before the move in the next line, which leaves `surface` empty.
  if (bits != nullptr) *bits = surface->bits();
  return Insert(std::move(surface));
}

HBITMAP CreateCompatibleBitmap(HDC dc_handle, int width, int height) {
  auto dc = gdi::internal::FindDc(dc_handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!SizeOk(width, height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  gdi::Surface* current = dc->surface();
  if (dc->dc_kind() == gdi::internal::DcKind::kMemory && current != nullptr &&
      current->format() == gdi::PixelFormat::kIndexed8) {
    const auto& like = static_cast<const gdi::Surface8&>(*current);
    // Taking the entry count from the selected bitmap keeps a shorter table at its own length and
    // does not pad it to 256.
    auto surface = gdi::Surface8::Create(width, height, gdi::RowOrder::kBottomUp, like.colour_count());
    surface->SetColours(0, like.colour_count(), like.colour_table().data());
    return Insert(std::move(surface));
  }
  return Insert(gdi::Surface32::Create(width, height, gdi::RowOrder::kBottomUp));
}

UINT SetDIBColorTable(HDC dc_handle, UINT start, UINT count, const RGBQUAD* colours) {
  auto dc = gdi::internal::FindDc(dc_handle);
  if (!dc || colours == nullptr) return 0;
  auto surface = Indexed(*dc);
  // Stock bitmaps are refused here, though GetDIBColorTable will still read their colours.
  if (!surface || dc->bitmap.object->stock() || start > 255) return 0;
  return static_cast<UINT>(
      surface->SetColours(static_cast<int>(start), static_cast<int>(std::min<UINT>(count, 256)), colours));
}

UINT GetDIBColorTable(HDC dc_handle, UINT start, UINT count, RGBQUAD* colours) {
  auto dc = gdi::internal::FindDc(dc_handle);
  if (!dc || colours == nullptr) return 0;
  auto surface = Indexed(*dc);
  if (!surface || static_cast<int>(start) >= surface->colour_count()) return 0;
  // Cut to what is left after `start`: with 256 colours, start 250 and count 10, six entries are
  // copied and 6 is returned.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(surface->colour_count()) - start);
  std::copy_n(surface->colour_table().begin() + start, n, colours);
  return n;
}

BOOL GdiFlush() { return TRUE; }
