// What the drawing layer leaves to the user-interface layer when it paints a
// frame (WM_NCPAINT's default): the menu bar's items and the state of a
// window's own scroll bars (thumb, disabled arrows). The drawing layer paints
// the borders, caption, an empty menu bar and bare scroll bars, then calls the
// installed painter with the window DC (window coordinates, the client area
// clipped out) and the frame's layout.
#pragma once

#include "platform/win/nonclient.h"

namespace gdi {

using NonClientPainter = void (*)(HWND hwnd, HDC window_dc, const winlayer::NonClientLayout& layout);

// One painter for the process; null removes it.
void SetNonClientPainter(NonClientPainter painter);

}  // namespace gdi
