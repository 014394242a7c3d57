// Tool tips ("tooltips_class32"): a small yellow pop-up that names the tool
// (a window, or a rectangle of one) the pointer rests on.
//
// A tool is added with TTM_ADDTOOL; the tip learns where the pointer is from
// TTM_RELAYEVENT (the owner passes on its mouse messages) or, with
// TTF_SUBCLASS, by watching the tool's window itself. When the pointer has
// rested on a tool for the initial delay (500 ms) the tip shows below it;
// it goes when the pointer leaves, a button is pressed, a menu opens, its
// owner window loses the activation, or after 5 s. The text is the tool's
// own, a string resource (hinst and MAKEINTRESOURCE id), or, for
// LPSTR_TEXTCALLBACK, asked of the tool's window with WM_NOTIFY /
// TTN_GETDISPINFO.
//
// The tip is a top-most pop-up that is never active, whatever styles its
// creator gave: showing it takes neither the activation nor, on a display,
// the keyboard from its owner.
#pragma once

#include "platform/ui/controls.h"

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;

inline constexpr UINT TTF_IDISHWND = 0x0001;  // uId is the tool's window; rect is unused
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTF_TRACK = 0x0020;
inline constexpr UINT TTF_ABSOLUTE = 0x0080;

inline const LPSTR LPSTR_TEXTCALLBACK = reinterpret_cast<LPSTR>(static_cast<std::intptr_t>(-1));

struct TOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;     // the window that holds the tool (and gets TTN_GETDISPINFO)
  UINT_PTR uId;  // the tool's id, or its window with TTF_IDISHWND
  RECT rect;     // the tool's area in hwnd's client coordinates
  HINSTANCE hinst;
  LPSTR lpszText;  // text, MAKEINTRESOURCE(string id), or LPSTR_TEXTCALLBACK
  LPARAM lParam;
};
using LPTOOLINFO = TOOLINFO*;

struct TTHITTESTINFO {
  HWND hwnd;
  POINT pt;
  TOOLINFO ti;
};

inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;  // wParam: TTDT_*; lParam: ms (-1: default)
inline constexpr UINT TTM_ADDTOOL = WM_USER + 4;
inline constexpr UINT TTM_DELTOOL = WM_USER + 5;
inline constexpr UINT TTM_NEWTOOLRECT = WM_USER + 6;
inline constexpr UINT TTM_RELAYEVENT = WM_USER + 7;  // lParam: the MSG
inline constexpr UINT TTM_GETTOOLINFO = WM_USER + 8;
inline constexpr UINT TTM_SETTOOLINFO = WM_USER + 9;
inline constexpr UINT TTM_HITTEST = WM_USER + 10;
inline constexpr UINT TTM_GETTEXT = WM_USER + 11;
inline constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr UINT TTM_POP = WM_USER + 28;

inline constexpr WPARAM TTDT_AUTOMATIC = 0;
inline constexpr WPARAM TTDT_RESHOW = 1;
inline constexpr WPARAM TTDT_AUTOPOP = 2;
inline constexpr WPARAM TTDT_INITIAL = 3;

inline constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
inline constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
inline constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
inline constexpr UINT TTN_SHOW = TTN_FIRST - 1;
inline constexpr UINT TTN_POP = TTN_FIRST - 2;

struct NMTTDISPINFO {
  NMHDR hdr;  // idFrom: the tool's id
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using TOOLTIPTEXT = NMTTDISPINFO;
