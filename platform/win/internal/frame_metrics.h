// The fixed sizes of the non-client area and the screen, so that window and
// client sizes are the same on every machine (and in every test):
//
//   sizing frame (WS_THICKFRAME)                 4 px each side
//   fixed frame (WS_DLGFRAME or WS_CAPTION,
//                or WS_EX_DLGMODALFRAME)          3 px each side
//   thin border (WS_BORDER alone)                1 px each side
//   WS_EX_CLIENTEDGE / WS_EX_STATICEDGE          +2 / +1 px each side
//   caption (WS_CAPTION)                         19 px (15 with WS_EX_TOOLWINDOW)
//   menu bar (top-level window with a menu)      19 px
//   scroll bars (WS_VSCROLL / WS_HSCROLL)        16 px, inside the frame
//
// The headless screen is 1280 x 1024.
#pragma once

#include "platform/win/kernel/windef.h"

namespace winlayer::internal {

inline constexpr LONG kThickFrame = 4;
inline constexpr LONG kFixedFrame = 3;
inline constexpr LONG kThinBorder = 1;
inline constexpr LONG kCaptionHeight = 19;
inline constexpr LONG kToolCaptionHeight = 15;
inline constexpr LONG kMenuHeight = 19;
inline constexpr LONG kScrollBarSize = 16;
inline constexpr LONG kScreenWidth = 1280;
inline constexpr LONG kScreenHeight = 1024;

// Size of a window made with CW_USEDEFAULT as width.
inline constexpr LONG kDefaultWidth = 640;
inline constexpr LONG kDefaultHeight = 480;
// Size of a minimised window.
inline constexpr LONG kIconicWidth = 160;

// Scroll bars take room from the client area, but AdjustWindowRect does not
// count them.
enum class ScrollBars { kCounted, kNotCounted };

// Insets of the non-client area; `menu` counts a menu bar for a top-level
// window.
RECT FrameInsets(DWORD style, DWORD ex_style, bool menu, ScrollBars scroll_bars);

}  // namespace winlayer::internal
