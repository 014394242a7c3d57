// Filled shapes, fills with a given brush, and single pixels.
//
// Rectangle and Ellipse take a bounding box whose right and bottom edges are
// outside it. A one-pixel pen draws the outline on the box's outer pixels and
// the brush fills what lies inside; a wider pen is centred on that outline. Pen
// and brush both pass through ROP2. FillRect, FrameRect and FillRgn copy the
// brush and ignore ROP2.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

// With the null pen the filled area is one pixel narrower and shorter, as GDI
// draws it.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

// The ellipse inscribed in the box: the pixels whose centres lie inside it
// (so a box less than 3 pixels high or wide gives a shape shorter than the
// box). Styled pens draw it solid.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);

// Fills the polygon by the even-odd rule (pixel centres inside, edges on the
// right and bottom left out), then outlines it with the pen, closed.
BOOL Polygon(HDC dc, const POINT* points, int count);

// `brush` may also be a system-colour brush, (HBRUSH)(COLOR_* + 1).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);

// Sets one pixel (no ROP2) and returns the colour actually set; CLR_INVALID
// when the point is clipped or outside the surface.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
// The RGB colour of a pixel (an 8-bit pixel's colour-table entry); CLR_INVALID
// when clipped or outside.
COLORREF GetPixel(HDC dc, int x, int y);

namespace gdi {
// The colour of system-colour index `index` (COLOR_WINDOW 5, COLOR_APPWORKSPACE
// 12, ...) as the classic Windows scheme has it; CLR_INVALID when unknown. The
// brush form (HBRUSH)(index + 1) of FillRect draws with it.
COLORREF DefaultSystemColour(int index);
}  // namespace gdi
