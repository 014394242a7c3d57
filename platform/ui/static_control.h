// The "Static" class: text (left, centred, right, simple, without word
// wrap), rectangles and frames in the window colours, etched lines and
// frames, icons and bitmaps, and owner-drawn statics.
//
// A static asks its parent for colours with WM_CTLCOLORSTATIC: the DC's text
// and background colours, and the brush it fills its rectangle with, are the
// parent's answer (the button face and window text by default), so a parent
// can show a status lamp in green or red. Text statics draw "&x" as an
// underlined mnemonic (unless SS_NOPREFIX) and grey when disabled. With
// SS_NOTIFY a click gives STN_CLICKED; otherwise a static is transparent to
// the mouse.
#pragma once

#include "platform/ui/controls.h"

inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKRECT = 0x0004;
inline constexpr DWORD SS_GRAYRECT = 0x0005;
inline constexpr DWORD SS_WHITERECT = 0x0006;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD SS_GRAYFRAME = 0x0008;
inline constexpr DWORD SS_WHITEFRAME = 0x0009;
inline constexpr DWORD SS_SIMPLE = 0x000B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_OWNERDRAW = 0x000D;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_ETCHEDHORZ = 0x0010;
inline constexpr DWORD SS_ETCHEDVERT = 0x0011;
inline constexpr DWORD SS_ETCHEDFRAME = 0x0012;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
// Text too wide for the control is drawn with "..." before its last name.
inline constexpr DWORD SS_PATHELLIPSIS = 0x8000;

inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;  // wParam: IMAGE_BITMAP or IMAGE_ICON
inline constexpr UINT STM_GETIMAGE = 0x0173;

inline constexpr UINT STN_CLICKED = 0;
inline constexpr UINT STN_DBLCLK = 1;
