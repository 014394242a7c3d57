// DefWindowProc's drawing: the messages whose default handling draws
// (WM_ERASEBKGND fills the update area with the class background brush,
// WM_NCPAINT paints the frame, WM_PAINT paints through BeginPaint and
// EndPaint, WM_NCACTIVATE shows a child window's caption active or not)
// belong to the drawing layer, which installs its handler here once.
// Without one WM_PAINT only validates and the others answer 0.
#pragma once

#include "platform/win/message.h"

namespace winlayer {

using DrawingDefaults = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void SetDrawingDefaults(DrawingDefaults handler);

namespace internal {
// The installed handler, or null.
DrawingDefaults CurrentDrawingDefaults();
}  // namespace internal

}  // namespace winlayer
