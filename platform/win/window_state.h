// Window state: shown, minimised or maximised; enabled; keyboard focus and
// mouse capture (both per thread, as on Windows).
#pragma once

#include "platform/win/message.h"

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// Shows, hides, minimises, maximises or restores the window. Sends
// WM_SHOWWINDOW when visibility changes, and WM_SIZE (with SIZE_MINIMIZED,
// SIZE_MAXIMIZED or SIZE_RESTORED) and WM_MOVE when the placement changes. A
// maximised child fills its parent's client area, a maximised top-level window
// the screen; restoring brings back the rectangle it had before. Returns
// whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);

// Visible: the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

// Sends WM_ENABLE when the state changes; a window that is disabled loses the
// focus. Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// Focus: WM_KILLFOCUS to the old window (wParam = the new one), WM_SETFOCUS to
// the new (wParam = the old one). Only windows of the calling thread take it;
// null takes the focus away. Returns the previous focus window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Capture: the previous holder gets WM_CAPTURECHANGED (lParam = the new one).
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
