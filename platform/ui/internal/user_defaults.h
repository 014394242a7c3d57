// The layer's parts of DefWindowProc and of frame painting: the menu bar
// (Alt, mnemonics, clicks, painting its items) and a window's own scroll
// bars (clicks and drags, painting the thumb).
#pragma once

#include "platform/win/message.h"
#include "platform/win/nonclient.h"

namespace ui::internal {

// WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR and WM_SYSCOMMAND with SC_KEYMENU,
// SC_MOUSEMENU, SC_VSCROLL or SC_HSCROLL.
LRESULT UserDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Paints the menu bar's items and the window scroll bars' state.
void PaintNonClientState(HWND hwnd, HDC window_dc, const winlayer::NonClientLayout& layout);

}  // namespace ui::internal
