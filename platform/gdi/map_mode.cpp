// Mapping modes of a DC.
#include "platform/gdi/map_mode.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/device_context.h"
#include "platform/gdi/internal/dc.h"
#include "platform/win/kernel/last_error.h"

namespace {

using gdi::internal::DeviceContext;
using gdi::internal::Mapping;

// Looks up the DC for the functions below. On null the last error is already set, so they just
// return their failure value.
std::shared_ptr<DeviceContext> MapModeDc(HDC handle) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

// Keeps one logical unit as long across as down by shrinking the viewport
// extent on the side that would make it longer.
void MakeIsotropic(Mapping& m) {
  // Pixels per logical unit on each axis, with signs dropped. The window extents are divisors and
  // must not be zero.
  const double sx = std::abs(static_cast<double>(m.viewport_ext.cx) / m.window_ext.cx);
  const double sy = std::abs(static_cast<double>(m.viewport_ext.cy) / m.window_ext.cy);
  if (sx > sy) {
    // With a window of 100 by 100 and a viewport of 200 by 100, sx is 2 and sy is 1, so the width
    // becomes 100. The sign is put back because it holds the direction of the axis.
    const LONG cx = static_cast<LONG>(std::abs(m.window_ext.cx) * sy + 0.5);
    m.viewport_ext.cx = m.viewport_ext.cx < 0 ? -cx : cx;
  } else if (sy > sx) {
    const LONG cy = static_cast<LONG>(std::abs(m.window_ext.cy) * sx + 0.5);
    m.viewport_ext.cy = m.viewport_ext.cy < 0 ? -cy : cy;
  }
}

// The fixed modes: logical units per inch, y running upwards.
void SetFixed(HDC handle, Mapping& m, int units_per_inch) {
  m.window_ext = SIZE{units_per_inch, units_per_inch};
  // The negative height turns the y axis: at 96 pixels per inch with 254 units, logical y 254 lies
  // 96 pixels above the origin.
  m.viewport_ext = SIZE{GetDeviceCaps(handle, LOGPIXELSX), -GetDeviceCaps(handle, LOGPIXELSY)};
}

}  // namespace

int SetMapMode(HDC handle, int mode) {
  auto dc = MapModeDc(handle);
  // Modes start at 1, which leaves 0 free to mean failure. The range check relies on the mode
  // values being consecutive.
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  Mapping& m = dc->mapping;
  const int previous = m.mode;
  m.mode = mode;
  switch (mode) {
    case MM_TEXT:
      m.window_ext = m.viewport_ext = SIZE{1, 1};
      break;
    case MM_LOMETRIC:
      SetFixed(handle, m, 254);
      break;
    case MM_HIMETRIC:
      SetFixed(handle, m, 2540);
      break;
    case MM_LOENGLISH:
      SetFixed(handle, m, 100);
      break;
    case MM_HIENGLISH:
      SetFixed(handle, m, 1000);
      break;
    case MM_TWIPS:
      SetFixed(handle, m, 1440);
      break;
    case MM_ISOTROPIC:
      // Starts from the extents the previous mode left behind. No case of this switch touches the
      // origins.
      MakeIsotropic(m);
      break;
    default:  // MM_ANISOTROPIC keeps the extents it finds
      break;
  }
  return previous;
}

int GetMapMode(HDC handle) {
  auto dc = MapModeDc(handle);
  return dc ? dc->mapping.mode : 0;
}

BOOL SetWindowExtEx(HDC handle, int x, int y, LPSIZE previous) {
  auto dc = MapModeDc(handle);
  if (!dc) return FALSE;
  Mapping& m = dc->mapping;
  // Stored before the checks below, so the caller receives the current extent even when the new
  // one is ignored or refused.
  if (previous) *previous = m.window_ext;
  if (m.mode != MM_ISOTROPIC && m.mode != MM_ANISOTROPIC) return TRUE;  // ignored, as GDI does
  if (x == 0 || y == 0) return FALSE;
  m.window_ext = SIZE{x, y};
  // A new window extent changes the scale, so the viewport is fitted again. The fit starts from
  // the viewport as already shrunk, since the size first asked for is not kept.
  if (m.mode == MM_ISOTROPIC) MakeIsotropic(m);
  return TRUE;
}

BOOL SetViewportExtEx(HDC handle, int x, int y, LPSIZE previous) {
  auto dc = MapModeDc(handle);
  if (!dc) return FALSE;
  Mapping& m = dc->mapping;
  if (previous) *previous = m.viewport_ext;
  if (m.mode != MM_ISOTROPIC && m.mode != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  m.viewport_ext = SIZE{x, y};
  // With a window of 100 by 100, asking for 300 by 200 stores 200 by 200, and GetViewportExtEx
  // then reports that.
  if (m.mode == MM_ISOTROPIC) MakeIsotropic(m);
  return TRUE;
}

BOOL SetWindowOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = MapModeDc(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->mapping.window_org;
  // Unlike the extents, the origins can be set in any mode, and zero is a valid value.
  dc->mapping.window_org = POINT{x, y};
  return TRUE;
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = MapModeDc(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->mapping.viewport_org;
  dc->mapping.viewport_org = POINT{x, y};
  return TRUE;
}

BOOL GetWindowExtEx(HDC handle, LPSIZE size) {
  auto dc = MapModeDc(handle);
  if (!dc || !size) return FALSE;
  *size = dc->mapping.window_ext;
  return TRUE;
}

BOOL GetViewportExtEx(HDC handle, LPSIZE size) {
  auto dc = MapModeDc(handle);
  if (!dc || !size) return FALSE;
  *size = dc->mapping.viewport_ext;
  return TRUE;
}

BOOL GetWindowOrgEx(HDC handle, LPPOINT point) {
  auto dc = MapModeDc(handle);
  if (!dc || !point) return FALSE;
  *point = dc->mapping.window_org;
  return TRUE;
}

BOOL GetViewportOrgEx(HDC handle, LPPOINT point) {
  auto dc = MapModeDc(handle);
  if (!dc || !point) return FALSE;
  *point = dc->mapping.viewport_org;
  return TRUE;
}

BOOL LPtoDP(HDC handle, LPPOINT points, int count) {
  auto dc = MapModeDc(handle);
  // A null array is accepted with a count of 0; the call then succeeds without converting
  // anything.
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i)
    points[i] = POINT{dc->mapping.ToDeviceX(points[i].x), dc->mapping.ToDeviceY(points[i].y)};
  return TRUE;
}

BOOL DPtoLP(HDC handle, LPPOINT points, int count) {
  auto dc = MapModeDc(handle);
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    // Each coordinate depends on its own axis alone, so a point can be overwritten in place.
    points[i] = POINT{dc->mapping.ToLogicalX(points[i].x), dc->mapping.ToLogicalY(points[i].y)};
  }
  return TRUE;
}
