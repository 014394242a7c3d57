// Device contexts: memory DCs that draw into a selected bitmap, the display DC,
// the DC state every primitive reads (ROP2, background), device capabilities,
// and the hook on which window DCs are built.
//
// The emulated display is a palette device: GetDeviceCaps reports 8 bits, 256
// palette entries and the 20 static colours, so palette-aware code runs its
// 256-colour path, while its pixels (window surfaces and bitmaps compatible with
// it) are 32-bit. gdi::SetScreenSettings turns the palette device off or sets the
// display size.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

namespace gdi {
class Surface;
}

// A memory DC with the display's capabilities. It starts with a 1 x 1
// monochrome bitmap selected, which SelectObject hands back when a bitmap
// replaces it. `dc` may be null (the display) or any DC.
HDC CreateCompatibleDC(HDC dc);

// The display DC for driver "DISPLAY" (the other arguments are ignored); it has
// no pixels of its own, so drawing into it changes nothing. For driver "pdf"
// or device "PDF", a printer DC of the PDF printer with the DEVMODE in
// `init_data` (printer_dc.h). Null otherwise.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
inline HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data) {
  return CreateDCA(driver, device, output, init_data);
}

// Deletes a DC made by any of the calls here; selected objects are let go.
BOOL DeleteDC(HDC dc);

// GetDeviceCaps indexes.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// Capabilities of the display (memory DCs report the display's): LOGPIXELSX/Y
// 96; on the palette device NUMCOLORS 20, SIZEPALETTE 256, NUMRESERVED 20,
// BITSPIXEL 8 and RC_PALETTE in RASTERCAPS; otherwise NUMCOLORS -1, BITSPIXEL 32.
int GetDeviceCaps(HDC dc, int index);

// Mix modes (ROP2) for pens and the brush fill of shapes. On an 8-bit surface
// they act on palette indices, on a 32-bit surface on the 24 colour bits.
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Each setter returns the previous value (0, or CLR_INVALID for colours, when
// the DC is unknown or the value is out of range).
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);

namespace gdi {

// What the emulated display is.
struct ScreenSettings {
  int width = 1024;            // HORZRES
  int height = 768;            // VERTRES
  bool palette_device = true;  // report a 256-colour palette device
};
void SetScreenSettings(const ScreenSettings& settings);
ScreenSettings GetScreenSettings();

// Where a surface DC draws: logical (0, 0) lands on surface pixel `origin`, and
// nothing outside `visible` (surface pixels) is touched. A window DC is a
// surface DC over the window's backing surface, with the client area's corner
// as origin and its visible part as `visible`.
struct SurfaceTarget {
  std::shared_ptr<Surface> surface;
  POINT origin{0, 0};
  RECT visible{0, 0, 0, 0};
};

// A DC of the display (display capabilities, RealizePalette changes the system
// palette) that draws onto `target`, never inside one of the `excluded`
// rectangles (surface pixels: the children a window DC clips). Freed with
// DeleteDC.
HDC CreateSurfaceDC(const SurfaceTarget& target, const std::vector<RECT>& excluded = {});

// The surface a DC draws on (the selected bitmap's for a memory DC), or null.
std::shared_ptr<Surface> SurfaceOfDC(HDC dc);

// The surface of a bitmap, or null.
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap);

}  // namespace gdi
