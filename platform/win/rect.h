// Rectangle and point arithmetic of the user layer. Rectangles have their
// right and bottom edges outside them; an empty rectangle has no width or no
// height.
#pragma once

#include "platform/win/kernel/windef.h"

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT destination, const RECT* source);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// The overlap (empty, and FALSE, when they do not meet).
BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b);
// The smallest rectangle around both (an empty one counts for nothing).
BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b);

// number * numerator / denominator, rounded half away from zero, computed in
// 64 bits; -1 when `denominator` is 0.
int MulDiv(int number, int numerator, int denominator);
