// Pens and brushes.
//
// A pen of width 0 or 1 is cosmetic: one pixel wide, and styled by the dash
// patterns of internal/line_walk.h (gaps take the background colour in OPAQUE
// background mode). A wider pen is always solid, with round ends, as CreatePen
// makes it.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;  // drawn as PS_SOLID

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
