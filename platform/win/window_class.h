// Window classes: a name, a window procedure and the defaults every window of
// the class starts with.
//
// Classes are process-wide. Names compare without regard to case (code page
// 1252 letters); a class name argument may also be the atom RegisterClass
// returned, passed as MAKEINTATOM(atom).
#pragma once

#include "platform/win/message.h"

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;  // bytes reachable with GetWindowLong(Ptr) at offsets >= 0
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
using LPWNDCLASS = WNDCLASS*;

inline LPCSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(atom)); }

// Registers the class; returns its atom, or 0 with ERROR_CLASS_ALREADY_EXISTS
// (name taken) or ERROR_INVALID_PARAMETER (no name or no procedure).
ATOM RegisterClass(const WNDCLASS* window_class);

// Removes the class; FALSE with ERROR_CLASS_DOES_NOT_EXIST, or
// ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);

// Copies the class's registration; FALSE with ERROR_CLASS_DOES_NOT_EXIST.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, LPWNDCLASS window_class);

// The class's cursor or icon of a window (GCLP_HCURSOR, GCLP_HICON, as
// ULONG_PTR); 0 for another index or an unknown window.
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCLP_HICON = -14;
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);

// The class name of a window, cut to `max_count - 1` bytes and NUL-ended;
// returns the bytes copied, 0 for an unknown window.
int GetClassName(HWND hwnd, LPSTR class_name, int max_count);
