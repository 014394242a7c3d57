/*
 * Offers a single colour-index pixel format and remembers which DCs have it. ChoosePixelFormat
 * only judges a request; SetPixelFormat records the DC in a mutex-guarded set, which
 * HasPixelFormat then consults. Failures set the thread's last error and return 0 or FALSE.
 */
#include <mutex>
#include <unordered_set>

#include "platform/gdi/device_context.h"
#include "platform/gdi/surface.h"
#include "platform/gl/internal/pixel_formats.h"
#include "platform/gl/wgl.h"
#include "platform/win/kernel/last_error.h"

namespace gl::internal {
namespace {

std::mutex& FormatsMutex() {
  static std::mutex mutex;
  return mutex;
}

// GDI never reuses a DC handle, so an entry of a deleted DC is never matched
// again.
std::unordered_set<HDC>& Formats() {
  // Never deleted, so the set stays usable while other statics are being destroyed at exit.
  static auto* formats = new std::unordered_set<HDC>;
  return *formats;
}

// Depth bits are not examined, and colour bits are an upper limit, so a request for 0 passes.
bool Serves(const PIXELFORMATDESCRIPTOR& request) {
  constexpr DWORD kUnavailable = PFD_DOUBLEBUFFER | PFD_STEREO | PFD_DRAW_TO_WINDOW;
  return request.iPixelType == PFD_TYPE_COLORINDEX && (request.dwFlags & kUnavailable) == 0 &&
         request.cColorBits <= 8 && request.cAccumBits == 0 && request.cStencilBits == 0 && request.cAuxBuffers == 0;
}

}  // namespace

bool HasPixelFormat(HDC dc) {
  std::lock_guard lock(FormatsMutex());
  return Formats().contains(dc);
}

}  // namespace gl::internal

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
  if (!descriptor || descriptor->nSize != sizeof(PIXELFORMATDESCRIPTOR) || descriptor->nVersion != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!gdi::SurfaceOfDC(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!gl::internal::Serves(*descriptor)) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return 0;
  }
  return gl::internal::kPixelFormat;
}

// The descriptor is ignored. Unlike ChoosePixelFormat, this also demands an 8-bit indexed surface;
// setting the format again on the same DC succeeds and changes nothing.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  auto surface = gdi::SurfaceOfDC(dc);
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (format != gl::internal::kPixelFormat || surface->format() != gdi::PixelFormat::kIndexed8) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  std::lock_guard lock(gl::internal::FormatsMutex());
  gl::internal::Formats().insert(dc);
  return TRUE;
}
