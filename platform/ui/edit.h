// The "Edit" class: text entry with a selection and a caret, a text limit,
// read-only and password forms, left, centred or right-aligned text,
// scrolling sideways (ES_AUTOHSCROLL; without it text that would not fit is
// refused), cut, copy and paste through the clipboard, and one step of undo.
// A multi-line edit (a memo, ES_MULTILINE) holds lines ending in "\r\n":
// Enter starts a new one (in a dialog only with ES_WANTRETURN, else Enter is
// the default button's), the rows scroll to keep the caret in view, and its
// scroll bar (WS_VSCROLL) and the mouse wheel scroll them.
//
// Keys: Left/Right/Home/End move the caret (with Shift they extend the
// selection; in a memo Home/End keep to the line, Up/Down go between lines,
// Ctrl+Home/End to the text's ends), Delete and Backspace remove (a line
// break whole), Ctrl+C/X/V/Z/A and Ctrl+Ins,
// Shift+Ins, Shift+Del copy, cut, paste, undo and select all. Every change by
// the user (or by WM_SETTEXT, EM_REPLACESEL, paste) sends EN_UPDATE before the
// new text is shown and EN_CHANGE after; a character refused by the limit
// sends EN_MAXTEXT. The control asks its parent for colours with
// WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC when it is read-only or disabled.
#pragma once

#include "platform/ui/controls.h"

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_OEMCONVERT = 0x0400;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;  // wParam, lParam: DWORD* start, end (may be null)
inline constexpr UINT EM_SETSEL = 0x00B1;  // start, end; -1 for start deselects, for end means the end
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;  // wParam: can undo; lParam: the text
inline constexpr UINT EM_GETLINE = 0x00C4;     // lParam: buffer whose first WORD is its size
inline constexpr UINT EM_LIMITTEXT = 0x00C5;   // 0: the largest limit
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;

inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr UINT EN_ERRSPACE = 0x0500;
inline constexpr UINT EN_MAXTEXT = 0x0501;

// The limit a new edit control starts with.
inline constexpr UINT kDefaultEditLimit = 30000;
