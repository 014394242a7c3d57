// The up-down control ("msctls_updown32"): a pair of arrows that step a
// position within a range, usually beside a "buddy" edit control that shows
// the position (UDS_SETBUDDYINT) and whose Up and Down keys step it
// (UDS_ARROWKEYS).
//
// Each step first asks the parent with WM_NOTIFY / UDN_DELTAPOS (an NMUPDOWN
// with the position and the step); a non-zero answer refuses it, and the
// parent may change the step. Then the position moves (clamped, or wrapping
// round with UDS_WRAP) and the parent gets WM_VSCROLL (WM_HSCROLL with
// UDS_HORZ) with SB_THUMBPOSITION and the position, whether it moved or not;
// SB_ENDSCROLL follows when the arrow or key is let go. A held arrow repeats.
// A new control's range runs from 100 down to 0, as on Windows.
#pragma once

#include "platform/ui/controls.h"

inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

inline constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam: MAKELONG(upper, lower)
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;  // MAKELONG(upper, lower)
inline constexpr UINT UDM_SETPOS = WM_USER + 103;    // lParam: MAKELONG(position, 0); returns the old one
inline constexpr UINT UDM_GETPOS = WM_USER + 104;    // MAKELONG(position, error)
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETBASE = WM_USER + 109;
inline constexpr UINT UDM_GETBASE = WM_USER + 110;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam: lower, lParam: upper
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam, lParam: int* lower, upper
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;  // lParam: BOOL* error, may be null

inline constexpr int UD_MAXVAL = 0x7FFF;
inline constexpr int UD_MINVAL = -UD_MAXVAL;

inline constexpr UINT UDN_FIRST = static_cast<UINT>(-721);
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
