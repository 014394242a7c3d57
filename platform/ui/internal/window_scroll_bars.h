// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL): their state, kept by
// window, painted into the frame and tracked from a click on them.
#pragma once

#include "platform/ui/internal/scroll_bar_core.h"
#include "platform/win/nonclient.h"

namespace ui::internal {

// The state of one bar (SB_HORZ or SB_VERT) of a window, made on first use.
ScrollState& WindowScrollState(HWND hwnd, int bar);
// Repaints the window's frame where the bars are.
void RedrawWindowScrollBars(HWND hwnd);
// Paints both bars' state (thumb, disabled arrows) into a window DC.
void PaintWindowScrollBars(HWND hwnd, HDC window_dc, const winlayer::NonClientLayout& layout);
// SC_VSCROLL / SC_HSCROLL: follows a press on the bar at `screen`.
void TrackWindowScrollBar(HWND hwnd, int bar, POINT screen);

}  // namespace ui::internal
