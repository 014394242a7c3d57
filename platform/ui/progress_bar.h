// The progress bar ("msctls_progress32"): a sunken box that fills, in
// blocks or smoothly (PBS_SMOOTH), as a position moves through a range. A new
// bar runs 0..100 and steps by 10; stepping past the end starts again at the
// beginning, as on Windows.
#pragma once

#include "platform/ui/controls.h"

inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;

inline constexpr UINT PBM_SETRANGE = WM_USER + 1;  // lParam: MAKELPARAM(min, max); returns the old range
inline constexpr UINT PBM_SETPOS = WM_USER + 2;    // returns the old position
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;  // wParam: min, lParam: max
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;    // wParam: TRUE for the low end
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;  // lParam: colour, CLR_DEFAULT for the system's
inline constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
