// Fills with a given brush (FillRect, FrameRect, FillRgn), which copy the brush
// whatever the ROP2 mode, and the system-colour brushes.
#include <array>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/painter.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/win/kernel/last_error.h"

using gdi::internal::DeviceContext;
using gdi::internal::Painter;

namespace {

// Sets `painter` to copy the brush; false for a null brush.
bool UseBrush(const DeviceContext& dc, const gdi::internal::BrushObject& brush, Painter& painter) {
  // False means there is nothing to paint, not an error, so the callers still report success.
  if (brush.style == BS_NULL) return false;
  painter.Use(dc.PixelOf(brush.colour), R2_COPYPEN);
  return true;
}

// Shifts both corners by the DC's origin, which keeps the size: with origin (10,20), {0,0,5,5}
// becomes {10,20,15,25}.
RECT ToSurface(const DeviceContext& dc, const RECT& r) {
  return RECT{dc.ToSurfaceX(r.left), dc.ToSurfaceY(r.top), dc.ToSurfaceX(r.right), dc.ToSurfaceY(r.bottom)};
}

}  // namespace

// The brush is passed in rather than taken from the DC, and may be a system colour brush of the
// form COLOR_* + 1, which ResolveBrush turns into a real one. The DC's selected brush and ROP2
// mode are neither used nor changed.
int FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  auto dc = gdi::internal::FindDc(handle);
  auto brush = gdi::internal::ResolveBrush(brush_handle);
  if (!dc || !brush || rect == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A DC without a surface, such as the display DC, counts as success with nothing drawn. This
  // must come before the painter is built, which needs a surface to refer to.
  if (dc->surface() == nullptr) return 1;
  // The effective clip already combines the visible area, the surface bounds and the clip region,
  // so the rectangle is not cut down here.
  Painter painter(*dc->surface(), dc->effective_clip());
  if (UseBrush(*dc, *brush, painter)) painter.Fill(ToSurface(*dc, *rect));
  return 1;
}

// Paints a one-pixel frame inside the rectangle as up to four strips. The top and bottom strips
// run the full width and own the corners, so the side strips start a row below and stop a row
// above: a 4 x 3 frame is 4 + 4 + 1 + 1 pixels.
int FrameRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  auto dc = gdi::internal::FindDc(handle);
  auto brush = gdi::internal::ResolveBrush(brush_handle);
  if (!dc || !brush || rect == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (dc->surface() == nullptr || gdi::internal::IsEmptyRect(*rect)) return 1;
  Painter painter(*dc->surface(), dc->effective_clip());
  if (!UseBrush(*dc, *brush, painter)) return 1;
  const RECT r = ToSurface(*dc, *rect);
  painter.Fill(RECT{r.left, r.top, r.right, r.top + 1});
  // With a height of one the bottom strip would be the top strip again; the width check below does
  // the same for the two sides.
  if (r.bottom - r.top > 1) painter.Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom});
  painter.Fill(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1});
  if (r.right - r.left > 1) painter.Fill(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1});
  return 1;
}

BOOL FillRgn(HDC handle, HRGN region_handle, HBRUSH brush_handle) {
  auto dc = gdi::internal::FindDc(handle);
  auto region = gdi::internal::FindAs<gdi::internal::RegionObject>(region_handle);
  auto brush = gdi::internal::ResolveBrush(brush_handle);
  if (!dc || !region || !brush) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (dc->surface() == nullptr) return TRUE;
  Painter painter(*dc->surface(), dc->effective_clip());
  if (!UseBrush(*dc, *brush, painter)) return TRUE;
  // The region's rectangles are in DC coordinates like any other argument, so each is shifted to
  // the surface before filling.
  for (const RECT& r : region->area.rects()) painter.Fill(ToSurface(*dc, r));
  return TRUE;
}

namespace gdi {

// The table is in the order of the COLOR_* values, so the entries must keep their places: index 15
// is the button face.
COLORREF DefaultSystemColour(int index) {
  static constexpr std::array<COLORREF, 25> kClassic = {
      RGB(192, 192, 192),  // COLOR_SCROLLBAR
      RGB(0, 128, 128),    // COLOR_BACKGROUND
      RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
      RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
      RGB(192, 192, 192),  // COLOR_MENU
      RGB(255, 255, 255),  // COLOR_WINDOW
      RGB(0, 0, 0),        // COLOR_WINDOWFRAME
      RGB(0, 0, 0),        // COLOR_MENUTEXT
      RGB(0, 0, 0),        // COLOR_WINDOWTEXT
      RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
      RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
      RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
      RGB(128, 128, 128),  // COLOR_APPWORKSPACE
      RGB(0, 0, 128),      // COLOR_HIGHLIGHT
      RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
      RGB(192, 192, 192),  // COLOR_BTNFACE
      RGB(128, 128, 128),  // COLOR_BTNSHADOW
      RGB(128, 128, 128),  // COLOR_GRAYTEXT
      RGB(0, 0, 0),        // COLOR_BTNTEXT
      RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
      RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
      RGB(0, 0, 0),        // COLOR_3DDKSHADOW
      RGB(192, 192, 192),  // COLOR_3DLIGHT
      RGB(0, 0, 0),        // COLOR_INFOTEXT
      RGB(255, 255, 225),  // COLOR_INFOBK
  };
  // ResolveBrush relies on CLR_INVALID to turn away small handle values that name no system
  // colour.
  if (index < 0 || index >= static_cast<int>(kClassic.size())) return CLR_INVALID;
  return kClassic[static_cast<std::size_t>(index)];
}

}  // namespace gdi
