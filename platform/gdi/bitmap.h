// Bitmaps: device-independent bitmap records, DIB sections of 8 bits (with a
// 256-entry colour table) and 32 bits, and compatible bitmaps.
//
// A DIB section's pixels are plain memory the caller may write directly: rows of
// `stride` bytes (the width times the bytes per pixel, rounded up to a multiple
// of 4), top row first when biHeight is negative, bottom row first otherwise.
// Drawing calls write the same memory at once, so GdiFlush has nothing to wait
// for.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

#pragma pack(push, 1)
struct RGBQUAD {
  BYTE rgbBlue;      // +0
  BYTE rgbGreen;     // +1
  BYTE rgbRed;       // +2
  BYTE rgbReserved;  // +3: 0, or the palette flags where a table mirrors a logical palette
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
  DWORD biSize;          // +0: 40, the size of this record
  LONG biWidth;          // +4: pixels per row
  LONG biHeight;         // +8: rows; negative for top-down rows
  WORD biPlanes;         // +12: 1
  WORD biBitCount;       // +14: bits per pixel, 8 or 32 here
  DWORD biCompression;   // +16: BI_RGB
  DWORD biSizeImage;     // +20: bytes of pixels, may be 0 for BI_RGB
  LONG biXPelsPerMeter;  // +24
  LONG biYPelsPerMeter;  // +28
  DWORD biClrUsed;       // +32: colour-table entries, 0 meaning all 2^biBitCount
  DWORD biClrImportant;  // +36
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

// The header followed by the colour table; callers allocate room for as many
// entries as the header says (256 for 8 bits).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;  // +0
  RGBQUAD bmiColors[1];        // +40
};
static_assert(offsetof(BITMAPINFO, bmiColors) == 40);
#pragma pack(pop)

// GetObject's description of a bitmap (natural alignment, as Win32 lays it out).
struct BITMAP {
  LONG bmType;        // 0
  LONG bmWidth;       // pixels
  LONG bmHeight;      // rows, always positive
  LONG bmWidthBytes;  // bytes per row
  WORD bmPlanes;      // 1
  WORD bmBitsPixel;   // 8 or 32
  LPVOID bmBits;      // the pixels of a DIB section
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;  // bmiColors holds RGBQUADs
inline constexpr UINT DIB_PAL_COLORS = 1;  // bmiColors holds WORD indexes into the DC's palette

// Creates a DIB section of 8 or 32 bits per pixel and stores its pixel pointer
// in *bits. With DIB_RGB_COLORS an 8-bit table comes from bmiColors; with
// DIB_PAL_COLORS each entry is the DC's palette entry its WORD names (black when
// out of range). `section` and `offset` (file mappings) must be null and 0.
// Null with ERROR_INVALID_PARAMETER for any other format or a zero size.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// A bitmap in the format of the DC's surface: 32 bits for a display DC or a
// memory DC holding a 32-bit bitmap; 8 bits with the same colour table for a
// memory DC holding an 8-bit one. A memory DC that holds no bitmap of its own
// gives a monochrome bitmap (8 bits with a black and white table), as Win32
// does.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// Colour table of the 8-bit DIB section selected into `dc`. Both return the
// number of entries copied, 0 when the DC holds no 8-bit bitmap.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);

// Drawing is never deferred here; kept for callers that flush before they touch
// the pixels.
BOOL GdiFlush();
