// The update region: which part of a window's client area needs painting.
//
// Invalidating adds to the region (kept as its bounding rectangle), validating
// removes from it. While a visible window has a non-empty region, its thread's
// queue produces WM_PAINT for it when nothing else is waiting; the region stays
// until the window validates it (DefWindowProc does for WM_PAINT). A hidden
// window has no update region: showing it invalidates its whole client area.
#pragma once

#include <optional>

#include "platform/win/message.h"

// `rect` null means the whole client area; `hwnd` null every top-level window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);

// Sends WM_PAINT at once to the window and then to its children that have an
// update region.
BOOL UpdateWindow(HWND hwnd);

// The bounding rectangle of the update region (empty when none); returns
// whether there is one. `erase` is accepted; erasing belongs to the drawing
// layer's BeginPaint.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);

namespace winlayer {

struct UpdateRegion {
  RECT bounds;  // client coordinates
  bool erase;   // some invalidation asked for the background to be erased
};

// Empties the window's update region and returns what it held (none when it
// was empty or the window is unknown). BeginPaint is built on this.
std::optional<UpdateRegion> TakeUpdateRegion(HWND hwnd);

}  // namespace winlayer
