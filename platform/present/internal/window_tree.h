// Walking the layer's windows for the presenter.
#pragma once

#include <vector>

#include "platform/win/windef.h"

namespace present::internal {

// The top-level window above `hwnd` (itself when it is one); null when unknown.
HWND TopLevelWindowOf(HWND hwnd);

// The visible top-level windows of a thread, top of the z-order first.
std::vector<HWND> VisibleTopLevelWindows(DWORD thread_id);

// The deepest visible child of `top` (or `top` itself) whose window rectangle
// holds the screen point; children higher in the z-order win.
HWND WindowAtPoint(HWND top, POINT screen);

// Whether `hwnd` is `ancestor` or lies below it.
bool IsSelfOrChild(HWND ancestor, HWND hwnd);

}  // namespace present::internal
