// Rectangular regions and the DC's clip region.
//
// A region is a set of pixels held as non-overlapping rectangles. The clip
// region is in the DC's coordinates and is a copy: changing or deleting the
// region afterwards does not change the clip.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);

// dest = src1 op src2 (src2 unused for RGN_COPY); returns the kind of the result.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
// Bounding box of the region; returns its kind.
int GetRgnBox(HRGN region, RECT* box);

// Sets the clip region to a copy of `region`, or removes it when null.
int SelectClipRgn(HDC dc, HRGN region);
// Narrows the clip region to the rectangle (the whole DC when none is set).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Removes the rectangle from the clip region.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The smallest rectangle around everything drawing can reach.
int GetClipBox(HDC dc, RECT* box);
