// The active window: the top-level window of a thread that the user works
// in. Activating one tells the old and the new window (WM_NCACTIVATE, then
// WM_ACTIVATE); DefWindowProc gives the focus to a window that becomes active.
// Modal dialogs and menus activate their own window and give the activation
// back when they end. The presenter's keyboard goes to the focus window.
#pragma once

#include "platform/win/message.h"

// LOWORD(wParam) of WM_ACTIVATE; HIWORD is non-zero when the window is
// minimised; lParam is the other window.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// Activates the top-level window above `hwnd` (a window of the calling
// thread); null deactivates. Returns the previously active window.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();

// The same for the one display: activating the window brings it forward.
// Also for a window of another process (its own thread then activates it).
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// The window owned by `hwnd` (directly or further down) that was active last,
// while it is still there and visible; else `hwnd` itself; null when `hwnd`
// is no window. Also for a window of another process.
HWND GetLastActivePopup(HWND hwnd);

namespace winlayer {

// A window that is never active (WS_EX_NOACTIVATE: a tool tip, a menu, a
// dropped list): it leaves the activation and the keyboard where they are.
bool NeverActive(HWND hwnd);

}  // namespace winlayer
