// The drawing layer's part of DefWindowProc: erasing with the class brush,
// painting the frame, and WM_PAINT through BeginPaint/EndPaint.
#pragma once

#include "platform/win/message.h"

namespace gdi::internal {

// What DefWindowProc does with WM_ERASEBKGND, WM_NCPAINT and WM_PAINT.
LRESULT DrawingDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Paints the non-client area of the window into a window DC of it: borders by
// style (sizing, fixed, thin, client edge), the caption with the title, the
// system-menu box and the caption boxes, the menu-bar background and the
// scroll bars. The client area is not touched.
void PaintNonClient(HWND hwnd, HDC window_dc);

}  // namespace gdi::internal
