// Synthetic input: SendInput and its older forms move the pointer, press
// buttons and keys as the user would, and the layer routes them exactly like
// the display's input (input_router.h): to the capture window, the deepest
// window under the pointer (client or non-client form after WM_NCHITTEST), or
// the focus window. Every message is posted, so it reaches its window when the
// thread pumps, through whatever loop runs then (a dialog's IsDialogMessage,
// a menu's tracking loop). Tests drive windows this way; a second press
// within GetDoubleClickTime() and two pixels of the first is a double click.
//
//   SetCursorPos(x, y);                                  // screen coordinates
//   mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
//   mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
//   keybd_event(VK_TAB, 0, 0, 0);
//   keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
#pragma once

#include "platform/win/kernel/windef.h"

struct MOUSEINPUT {
  LONG dx;  // pixels, or 0..65535 across the screen with MOUSEEVENTF_ABSOLUTE
  LONG dy;
  DWORD mouseData;  // wheel travel (multiples of WHEEL_DELTA) with MOUSEEVENTF_WHEEL
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};

struct KEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};

struct HARDWAREINPUT {
  DWORD uMsg;
  WORD wParamL;
  WORD wParamH;
};

struct INPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
    HARDWAREINPUT hi;
  };
};
using LPINPUT = INPUT*;

inline constexpr DWORD INPUT_MOUSE = 0;
inline constexpr DWORD INPUT_KEYBOARD = 1;
inline constexpr DWORD INPUT_HARDWARE = 2;

inline constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
inline constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
inline constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
inline constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
inline constexpr DWORD MOUSEEVENTF_WHEEL = 0x0800;
inline constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;

inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

// Returns how many inputs were routed; 0 with ERROR_INVALID_PARAMETER when
// `size` is not sizeof(INPUT). Hardware inputs are not routed.
UINT SendInput(UINT count, LPINPUT inputs, int size);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info);
void keybd_event(BYTE virtual_key, BYTE scan_code, DWORD flags, ULONG_PTR extra_info);

// The deepest visible window under a screen point: the top-most visible
// top-level window there, then its children. Null when the point is on no
// window.
HWND WindowFromPoint(POINT point);

// Milliseconds between the presses of a double click.
UINT GetDoubleClickTime();
