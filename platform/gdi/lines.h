// Lines: the current position, LineTo and Polyline.
//
// A line runs from its start to its end pixel by the integer walk every line
// of this system uses: the major axis is x when |dx| >= |dy|; the error starts at
// 2m - M (M, m the major and minor magnitudes) and a step also moves along the
// minor axis when the error is 0 or more (then error += 2m - 2M, else += 2m).
// So at an exact tie the line takes the pixel farther from its start. The start
// pixel is drawn and the end pixel is not, as GDI leaves it for the next segment.
// Lines pass through ROP2 with the pen colour.
#pragma once

#include "platform/win/kernel/windef.h"

// Moves the current position; the old one goes to *previous when not null.
// Starts the dash pattern afresh.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);

// Draws from the current position to (x, y), leaving (x, y) out, and moves the
// current position there. The dash pattern runs on from the previous LineTo.
BOOL LineTo(HDC dc, int x, int y);

// Segments through the points, the last point left out; the current position
// is neither used nor changed. The dash pattern runs on across the segments.
BOOL Polyline(HDC dc, const POINT* points, int count);
