// Walking the layer's windows for the presenter.
#pragma once

#include <vector>

#include "platform/win/kernel/windef.h"

namespace present::internal {

// The top-level window above `hwnd` (itself when it is one); null when unknown.
HWND TopLevelWindowOf(HWND hwnd);

// The visible top-level windows of the process, whatever their thread, top
// of the z-order first.
std::vector<HWND> VisibleTopLevelWindows();

}  // namespace present::internal
