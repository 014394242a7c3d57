// The non-client area of a window: where its frame, caption, caption boxes,
// menu bar and scroll bars lie, what WM_NCHITTEST answers for a point, and the
// system commands that the caption and its boxes start.
//
// The layout follows the fixed frame metrics of window_position.h, so the
// drawing layer paints exactly where hit testing looks. DefWindowProc handles:
//   WM_NCHITTEST        the HT* code of the screen point in lParam
//   WM_NCLBUTTONDOWN    HTCAPTION starts SC_MOVE, a sizing border SC_SIZE, a
//                       caption box is tracked until the button goes up and
//                       then sends SC_CLOSE, SC_MINIMIZE or SC_MAXIMIZE/SC_RESTORE
//   WM_NCLBUTTONDBLCLK  HTCAPTION maximises or restores (with WS_MAXIMIZEBOX),
//                       HTSYSMENU closes
//   WM_SYSCOMMAND       SC_CLOSE sends WM_CLOSE; SC_MINIMIZE, SC_MAXIMIZE and
//                       SC_RESTORE show the window so; SC_MOVE and SC_SIZE follow
//                       the pointer (with the mouse captured) until the left
//                       button goes up, Esc putting the window back
#pragma once

#include "platform/win/message.h"

// WM_NCHITTEST results.
inline constexpr LRESULT HTERROR = -2;
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTGROWBOX = 4;
inline constexpr LRESULT HTSIZE = HTGROWBOX;
inline constexpr LRESULT HTMENU = 5;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTVSCROLL = 7;
inline constexpr LRESULT HTMINBUTTON = 8;
inline constexpr LRESULT HTMAXBUTTON = 9;
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTBORDER = 18;
inline constexpr LRESULT HTCLOSE = 20;

// WM_SYSCOMMAND commands (the low four bits carry extra data).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

namespace winlayer {

// Rectangles in window coordinates (the window's top-left corner is 0, 0);
// a part the window does not have is empty.
struct NonClientLayout {
  RECT window;          // 0, 0, width, height
  RECT client;          // the client area
  LONG border = 0;      // frame thickness on each side, edges included
  bool sizing = false;  // a sizing frame (WS_THICKFRAME)
  RECT caption;         // the caption bar between the borders
  RECT system_menu;     // the system-menu box at the caption's left
  RECT minimize_box;    // the caption boxes at its right
  RECT maximize_box;
  RECT close_box;
  RECT menu_bar;           // below the caption
  RECT vertical_scroll;    // right of the client area
  RECT horizontal_scroll;  // below the client area
  RECT size_box;           // the corner between both scroll bars
};

// The layout of a window as it stands; false for an unknown window.
bool LayOutNonClient(HWND hwnd, NonClientLayout& layout);

// The HT* code of a point in window coordinates.
LRESULT HitTestLayout(const NonClientLayout& layout, POINT point);

// Whether the window's class has no close command (CS_NOCLOSE): its close
// box is greyed and does nothing.
bool CannotClose(HWND hwnd);

}  // namespace winlayer
