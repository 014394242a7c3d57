/*
 * Checks and normalises pen styles, then stores pens and brushes as GDI objects behind handles.
 */
#include "platform/gdi/pen_brush.h"

#include "platform/gdi/internal/objects.h"
#include "platform/win/kernel/last_error.h"

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (style == PS_INSIDEFRAME) style = PS_SOLID;
  // Wide pens are solid, as CreatePen makes them.
  if (width > 1 && style != PS_NULL) style = PS_SOLID;
  return gdi::internal::InsertAs<HPEN>(
      std::make_shared<gdi::internal::PenObject>(style, width < 0 ? 1 : width, colour));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  return gdi::internal::InsertAs<HBRUSH>(std::make_shared<gdi::internal::BrushObject>(BS_SOLID, colour));
}
