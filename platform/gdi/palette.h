// Logical palettes, the display's system palette and nearest-colour lookup.
//
// The display has a 256-entry system palette whose entries 0-9 and 246-255 are
// the 20 static colours. Realising a palette selected in the foreground into a
// display DC (the display DC or a window DC) fills the 236 free entries: each
// logical entry that is not an exact match of a static colour, or that carries
// PC_NOCOLLAPSE, takes the next free entry from 10 upwards, in logical order.
// Memory DCs map their palette without touching the system palette.
#pragma once

#include <functional>

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

#pragma pack(push, 1)
struct PALETTEENTRY {
  BYTE peRed;    // +0
  BYTE peGreen;  // +1
  BYTE peBlue;   // +2
  BYTE peFlags;  // +3: PC_* flags
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
  WORD palVersion;              // +0: 0x300
  WORD palNumEntries;           // +2
  PALETTEENTRY palPalEntry[1];  // +4: palNumEntries entries follow
};
static_assert(offsetof(LOGPALETTE, palPalEntry) == 4);
#pragma pack(pop)

inline constexpr BYTE PC_RESERVED = 0x01;
inline constexpr BYTE PC_EXPLICIT = 0x02;
inline constexpr BYTE PC_NOCOLLAPSE = 0x04;

// Null with ERROR_INVALID_PARAMETER unless the version is 0x300 and there are
// 1 to 256 entries.
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);

// Index of the nearest entry (smallest sum of squared differences, lowest index
// on a tie); CLR_INVALID for a bad palette.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);

// Selects the palette and returns the previous one (DEFAULT_PALETTE at first).
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
// Maps the selected palette; returns the number of logical entries mapped.
UINT RealizePalette(HDC dc);

// The colour the DC shows when drawing `colour`: on an 8-bit surface the
// colour-table entry drawing would write (see colour.h), elsewhere the colour
// itself, a PALETTEINDEX being looked up in the DC's palette.
COLORREF GetNearestColor(HDC dc, COLORREF colour);

// Copies entries of the display's system palette; 0 when the display is not a
// palette device.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

namespace gdi {

// Called after a foreground realisation changed the system palette, with the DC
// that realised; the window layer broadcasts WM_PALETTECHANGED from here.
void SetSystemPaletteListener(std::function<void(HDC)> listener);

// Puts the system palette back to the static colours with black in between.
void ResetSystemPalette();

}  // namespace gdi
