// Window geometry: window and client rectangles, moving and sizing, and point
// conversion between client and screen coordinates.
//
// A top-level window's rectangle is in screen coordinates, a child's in its
// parent's client coordinates. The client area is the window rectangle less
// the frame that the style asks for; the frame sizes are fixed (see
// internal/frame_metrics.h) so that layouts are the same on every machine.
#pragma once

#include "platform/win/message.h"

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// insert_after values of SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// The window rectangle in screen coordinates.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
// The client rectangle: (0, 0, width, height).
BOOL GetClientRect(HWND hwnd, LPRECT rect);

// Moves and sizes the window (position in parent client coordinates for a
// child); sends WM_MOVE and WM_SIZE for what changed, and invalidates the
// client area after a size change when `repaint` is set.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// The general form: SWP_NOMOVE / SWP_NOSIZE keep position or size,
// SWP_NOZORDER keeps the z-order (else the window goes after `insert_after`),
// SWP_SHOWWINDOW / SWP_HIDEWINDOW show or hide it, SWP_FRAMECHANGED recomputes
// the frame from the current style.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);

BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);

// Grows a client rectangle to the window rectangle of the style (frame,
// caption and, with `menu`, the menu bar; scroll bars are not counted).
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
