// Stroking with the DC's pen: line segments (cosmetic, dashed or wide) for
// LineTo, Polyline and the outlines of Rectangle and Polygon.
#pragma once

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/painter.h"

namespace gdi::internal {

// Pen width in pixels as drawn: 1 for cosmetic pens.
int PenWidth(const PenObject& pen);

// Draws (x0, y0) -> (x1, y1) in DC coordinates with the selected pen, the end
// pixel left out (wide pens draw the whole segment with round ends). The dash
// pattern runs on from dc.dash_phase and the phase is advanced.
void StrokeSegment(DeviceContext& dc, int x0, int y0, int x1, int y1);

// All pixels whose centres lie within width / 2 of the segment in surface
// pixels (even widths sit half a pixel up and left, so that a width of w covers
// exactly w rows or columns of a straight line).
void FillCapsule(Painter& painter, int x0, int y0, int x1, int y1, int width);

}  // namespace gdi::internal
