// Window device contexts: drawing into windows.
//
// Every top-level window has a backing 32-bit surface of its window size
// (gdi::WindowSurface); the window and all its descendants draw into it. A
// client DC (GetDC, BeginPaint) has the client area's corner as (0, 0) and
// reaches only the client area, cut to the client areas of its parents; a
// window DC (GetWindowDC) has the window's corner as (0, 0) and reaches the
// whole window, cut likewise. WS_CLIPCHILDREN keeps a client DC off the
// visible children, WS_CLIPSIBLINGS keeps a child's DCs off the visible
// siblings above it; a WS_EX_TRANSPARENT window (a group box) is not cut out. A window that is hidden (or has a hidden
// parent below its top-level window) reaches nothing; a hidden top-level window still draws into its surface.
//
// Painting: BeginPaint takes the update region (the window is then valid),
// sends WM_NCPAINT when the frame needs painting, and WM_ERASEBKGND when an
// invalidation asked for erasing; its DC reaches only the update region.
// DefWindowProc erases with the class background brush, paints the frame
// (caption, borders, caption boxes, scroll bars; see nonclient_paint.cpp) and
// answers WM_PAINT with BeginPaint/EndPaint. Releasing a window DC reports the
// area it could reach as damage to the presenter.
#pragma once

#include <functional>
#include <memory>

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;   // the background still needs erasing (WM_ERASEBKGND answered 0)
  RECT rcPaint;  // the update region's bounds, client coordinates
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Null with ERROR_INVALID_WINDOW_HANDLE for an unknown window. GetDC(null)
// gives a DC of the display (it draws nothing; ReleaseDC(null, dc) frees it).
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// 1 when the DC was a window DC of `hwnd` (now freed), else 0.
int ReleaseDC(HWND hwnd, HDC dc);
// The window a window DC draws into, null for any other DC.
HWND WindowFromDC(HDC dc);

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// System colours, the classic Windows scheme.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

// 0 for an unknown index (as Windows answers).
DWORD GetSysColor(int index);
// A stock brush of the colour (DeleteObject ignores it); null for an unknown
// index.
HBRUSH GetSysColorBrush(int index);

namespace gdi {

class Surface32;

// The backing surface of the top-level window that `hwnd` belongs to, made or
// remade (keeping what fits of the old pixels) when the window's size changed;
// null for an unknown window.
std::shared_ptr<Surface32> WindowSurface(HWND hwnd);

// Sends WM_NCPAINT to each visible window of the top-level window's tree
// whose frame needs painting (made, shown, sized, retitled or restyled since
// its last WM_NCPAINT), parents first. Only windows with a non-client area
// are asked. BeginPaint does this for the window it paints.
void PaintFrames(HWND top);

// Told, on the thread that drew, when a window DC of the top-level window
// `top` is released, with the surface area it could reach. One listener (the
// presenter); null removes it.
void SetWindowDamageListener(std::function<void(HWND top, const RECT& area)> listener);

// Installs the drawing layer's part of DefWindowProc, its window tracking and
// the WM_PALETTECHANGED broadcast. A program that links any call above has it
// done at start; calling it again does nothing.
void InstallWindowDrawing();

}  // namespace gdi
