// The COLORREF forms: an explicit RGB colour, a palette-relative RGB colour and
// a palette index.
//
// How a colour lands on a surface (the one rule, used by every primitive):
// - on a 32-bit surface, RGB and PALETTERGB draw that colour; PALETTEINDEX(i)
//   draws entry i of the DC's selected logical palette;
// - on an 8-bit surface, PALETTEINDEX(i) writes index i itself; RGB and
//   PALETTERGB write the index of the nearest colour-table entry (smallest sum
//   of squared red, green and blue differences, the lowest index on a tie).
#pragma once

#include "platform/win/kernel/windef.h"

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000 | RGB(r, g, b); }
inline constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000 | index; }
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
