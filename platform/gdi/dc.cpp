// Creating and deleting device contexts, and reaching their surfaces.
#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/printer_job.h"

#include <strings.h>

#include <cstring>

#include "platform/win/kernel/last_error.h"

using gdi::internal::DcKind;
using gdi::internal::DeviceContext;

HDC CreateCompatibleDC(HDC dc) {
  // `dc` is only checked for validity; the new DC takes no settings from it.
  if (dc != nullptr && !gdi::internal::FindDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return gdi::internal::InsertDc(std::make_shared<DeviceContext>(DcKind::kMemory));
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void* init_data) {
  // The printer gets the first chance at the arguments; a null result falls through to the display
  // test.
  if (HDC printer = gdi::internal::CreatePrinterDc(driver, device, init_data)) return printer;
  // The null test must come first, as strcasecmp needs a real string. Case does not matter, so
  // "display" works too.
  if (driver == nullptr || strcasecmp(driver, "DISPLAY") != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return gdi::internal::InsertDc(std::make_shared<DeviceContext>(DcKind::kDisplay));
}

BOOL DeleteDC(HDC dc) {
  if (!gdi::internal::FindDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The DC's destructor lets its bitmap go once the last user drops it.
  gdi::internal::EraseObject(dc);
  return TRUE;
}

namespace gdi {

HDC CreateSurfaceDC(const SurfaceTarget& target, const std::vector<RECT>& excluded) {
  auto dc = std::make_shared<DeviceContext>(DcKind::kDisplay);
  // The target is set before InsertDc, so the handle never exists for a DC that has no target yet.
  dc->SetTarget(target.surface, target.origin, target.visible, excluded);
  return internal::InsertDc(std::move(dc));
}

// The returned reference shares ownership, so the surface stays alive for the caller even if the
// DC is deleted. An unknown DC gives null without setting the last error.
std::shared_ptr<Surface> SurfaceOfDC(HDC dc) {
  auto context = internal::FindDc(dc);
  return context ? context->surface_ref() : nullptr;
}

std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap) {
  auto object = internal::FindAs<internal::BitmapObject>(bitmap);
  return object ? object->surface : nullptr;
}

}  // namespace gdi
