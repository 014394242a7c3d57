// Mapping modes: the transformation from a DC's logical coordinates to its
// device pixels, through a window (logical) and a viewport (device) origin
// and extent.
//
// Every primitive takes logical coordinates; text under a scaling mapping is
// drawn with its font's height taken in logical units (a -10 font is 10
// logical units high), and measured back in logical units; a wide pen's width
// is in logical units too, while a pen of width 0 or 1 stays one pixel. MM_TEXT is one
// logical unit per pixel; MM_ANISOTROPIC takes both extents as set;
// MM_ISOTROPIC keeps one unit equally long across and down (the viewport
// extent shrinks on the longer side); the metric and English modes run y
// upwards from the device's LOGPIXELS.
#pragma once

#include "platform/win/kernel/windef.h"

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// The previous mode; 0 for a bad DC or mode.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);

// The extents change only in MM_ISOTROPIC and MM_ANISOTROPIC (elsewhere they
// are refused, FALSE); a zero extent is refused. The previous value goes to
// `previous` when given.
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetWindowExtEx(HDC dc, LPSIZE size);
BOOL GetViewportExtEx(HDC dc, LPSIZE size);
BOOL GetWindowOrgEx(HDC dc, LPPOINT point);
BOOL GetViewportOrgEx(HDC dc, LPPOINT point);

// Converts points in place, logical to device and back.
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
