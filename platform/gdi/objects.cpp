// The calls every kind of GDI object shares.
#include <cstring>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/objects.h"
#include "platform/gdi/region.h"
#include "platform/win/kernel/last_error.h"

using gdi::internal::BitmapObject;
using gdi::internal::FindDc;
using gdi::internal::FindObject;
using gdi::internal::FontObject;
using gdi::internal::ObjectKind;
using gdi::internal::PaletteObject;

namespace {

// Puts a new handle and object in a DC slot and hands back the displaced handle, which the caller
// can select again later to restore it. The cast is unchecked, so T must match the kind tested in
// SelectObject's switch.
template <class T>
HGDIOBJ Swap(gdi::internal::Selection<T>& slot, HGDIOBJ handle, std::shared_ptr<gdi::internal::GdiObject> object) {
  HGDIOBJ previous = slot.handle;
  slot = gdi::internal::Selection<T>{handle, std::static_pointer_cast<T>(std::move(object))};
  return previous;
}

// Only a memory DC takes a bitmap. A bitmap that isn't stock sits in at most one DC at a time,
// recorded in its selected_into, which DeleteObject consults too.
HGDIOBJ SelectBitmap(gdi::internal::DeviceContext& dc, HGDIOBJ handle, const std::shared_ptr<BitmapObject>& bitmap) {
  if (dc.dc_kind() != gdi::internal::DcKind::kMemory) return nullptr;
  // This has to come before the ownership test, which would refuse a bitmap already held by this
  // very DC.
  if (bitmap == dc.bitmap.object) return handle;
  if (!bitmap->stock() && bitmap->selected_into != nullptr) return nullptr;  // in another DC
  // The old bitmap is released before the slot is overwritten, so another DC can take it. Stock
  // bitmaps carry no owner and may be in many DCs at once.
  if (dc.bitmap.object && !dc.bitmap.object->stock()) dc.bitmap.object->selected_into = nullptr;
  if (!bitmap->stock()) bitmap->selected_into = dc.handle();
  HGDIOBJ previous = dc.bitmap.handle;
  dc.bitmap = gdi::internal::Selection<BitmapObject>{handle, bitmap};
  const std::shared_ptr<gdi::Surface>& surface = bitmap->surface;
  // Drawing now goes to the new bitmap, with its whole area as bounds.
  dc.SetTarget(surface, POINT{0, 0}, RECT{0, 0, surface->width(), surface->height()});
  return previous;
}

}  // namespace

HGDIOBJ GetStockObject(int index) { return gdi::internal::StockObject(index); }

HGDIOBJ SelectObject(HDC dc_handle, HGDIOBJ handle) {
  auto dc = FindDc(dc_handle);
  auto object = FindObject(handle);
  if (!dc || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  switch (object->kind()) {
    case ObjectKind::kPen:
      return Swap(dc->pen, handle, object);
    case ObjectKind::kBrush:
      return Swap(dc->brush, handle, object);
    case ObjectKind::kFont:
      return Swap(dc->font, handle, object);
    case ObjectKind::kBitmap:
      return SelectBitmap(*dc, handle, std::static_pointer_cast<BitmapObject>(object));
    case ObjectKind::kRegion:
      // For a region the result is SelectClipRgn's integer code in handle form, not a previous
      // object, so it must not be selected back or deleted.
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc_handle, static_cast<HRGN>(handle))));
    case ObjectKind::kPalette:  // SelectPalette's job
    case ObjectKind::kDc:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
  auto object = FindObject(handle);
  if (!object || object->kind() == ObjectKind::kDc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting a stock object reports success but leaves it in place.
  if (object->stock()) return TRUE;
  // A bitmap must be swapped out of its DC first. This refusal sets no last-error code.
  if (object->kind() == ObjectKind::kBitmap &&
      std::static_pointer_cast<BitmapObject>(object)->selected_into != nullptr) {
    return FALSE;
  }
  // A pen, brush or font still selected somewhere outlives this call, because the DC's slot holds
  // a shared pointer to it.
  gdi::internal::EraseObject(handle);
  return TRUE;
}

int GetObject(HGDIOBJ handle, int size, void* buffer) {
  auto object = FindObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A null buffer asks for the size needed. A short buffer gets nothing rather than a truncated
  // record: a palette's count needs 2 bytes, so size 1 returns 0.
  auto give = [&](const void* record, int record_size) {
    if (buffer == nullptr) return record_size;
    if (size < record_size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, record, static_cast<std::size_t>(record_size));
    return record_size;
  };
  switch (object->kind()) {
    case ObjectKind::kBitmap: {
      const gdi::Surface& s = *std::static_pointer_cast<BitmapObject>(object)->surface;
      BITMAP bm{};
      bm.bmWidth = s.width();
      bm.bmHeight = s.height();
      bm.bmWidthBytes = s.stride();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(s.bytes_per_pixel() * 8);
      bm.bmBits = object->stock() ? nullptr : const_cast<std::uint8_t*>(s.bits());
      return give(&bm, sizeof bm);
    }
    case ObjectKind::kFont:
      return give(&std::static_pointer_cast<FontObject>(object)->logfont, sizeof(LOGFONTA));
    case ObjectKind::kPalette: {
      const WORD count = static_cast<WORD>(std::static_pointer_cast<PaletteObject>(object)->entries.size());
      return give(&count, sizeof count);
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// An unknown handle gives 0 without touching the last-error code.
DWORD GetObjectType(HGDIOBJ handle) {
  auto object = FindObject(handle);
  if (!object) return 0;
  switch (object->kind()) {
    case ObjectKind::kPen:
      return OBJ_PEN;
    case ObjectKind::kBrush:
      return OBJ_BRUSH;
    case ObjectKind::kFont:
      return OBJ_FONT;
    case ObjectKind::kPalette:
      return OBJ_PAL;
    case ObjectKind::kBitmap:
      return OBJ_BITMAP;
    case ObjectKind::kRegion:
      return OBJ_REGION;
    case ObjectKind::kDc:
      return std::static_pointer_cast<gdi::internal::DeviceContext>(object)->dc_kind() == gdi::internal::DcKind::kMemory
                 ? OBJ_MEMDC
                 : OBJ_DC;
  }
  return 0;
}
