// The 3-D look of controls and frames: edges, focus rectangles and the small
// standard pictures (check boxes, radio buttons, push-button faces, scroll
// arrows, menu check marks and arrows), all in the system colours.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

// Edge parts: the outer and inner ring, raised or sunken.
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

// Which sides, and how.
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_MIDDLE = 0x0800;  // fill the inside with the button face
inline constexpr UINT BF_SOFT = 0x1000;    // raised: white outside, light inside
inline constexpr UINT BF_ADJUST = 0x2000;  // shrink the rectangle by what was drawn
inline constexpr UINT BF_FLAT = 0x4000;    // one shadow-coloured ring instead
inline constexpr UINT BF_MONO = 0x8000;    // one black ring instead

// Draws the edge along the rectangle's inside.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);

// A dotted rectangle that inverts what lies under it, so drawing it twice
// leaves nothing.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// DrawFrameControl kinds and states.
inline constexpr UINT DFC_MENU = 2;
inline constexpr UINT DFC_SCROLL = 3;
inline constexpr UINT DFC_BUTTON = 4;
inline constexpr UINT DFCS_BUTTONCHECK = 0x0000;
inline constexpr UINT DFCS_BUTTONRADIO = 0x0004;
inline constexpr UINT DFCS_BUTTON3STATE = 0x0008;
inline constexpr UINT DFCS_BUTTONPUSH = 0x0010;
inline constexpr UINT DFCS_SCROLLUP = 0x0000;
inline constexpr UINT DFCS_SCROLLDOWN = 0x0001;
inline constexpr UINT DFCS_SCROLLLEFT = 0x0002;
inline constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
inline constexpr UINT DFCS_MENUARROW = 0x0000;
inline constexpr UINT DFCS_MENUCHECK = 0x0001;
inline constexpr UINT DFCS_MENUBULLET = 0x0002;
inline constexpr UINT DFCS_INACTIVE = 0x0100;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_CHECKED = 0x0400;
inline constexpr UINT DFCS_FLAT = 0x4000;

// Draws the picture filling `rect` (check box and radio button: a square of
// the rectangle's smaller side at its left, centred vertically; menu marks in
// the current text colour).
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT kind, UINT state);
