// Block transfers between DCs and from DIB memory.
//
// Stretching is nearest neighbour in every stretch mode: destination pixel i of
// a span of dw pixels takes source pixel floor((2i + 1) * sw / (2 * dw)), the
// one under its centre. Pixels are repeated or dropped, never averaged, so an
// 8-bit to 8-bit copy keeps palette indices exactly. A negative width or height
// on one side mirrors; such an extent starts at its first pixel and runs
// backwards (x with width -w covers x, x - 1, ..., x - w + 1). Between formats an 8-bit pixel becomes its colour-table
// colour, and a 32-bit pixel becomes the nearest colour-table index. Raster
// operations act on the destination's pixel values (indices on 8-bit surfaces).
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/win/kernel/windef.h"

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;   // dest | source
inline constexpr DWORD SRCAND = 0x008800C6;     // dest & source
inline constexpr DWORD SRCINVERT = 0x00660046;  // dest ^ source
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD PATCOPY = 0x00F00021;  // the DC's brush
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Returns the previous mode (BLACKONWHITE at first); 0 for a bad DC or mode.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y, int source_width,
                int source_height, DWORD rop);
BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop);

// Copies from DIB memory described by `info` (8 or 32 bits). As in Win32, the
// source rectangle of a bottom-up DIB counts its rows from the bottom. Returns
// the number of source rows, 0 on failure.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int source_x, int source_y, int source_width,
                  int source_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
