// Walking the layer's windows for the presenter.
#pragma once

#include <vector>

#include "platform/win/kernel/windef.h"

namespace present::internal {

// The top-level window above `hwnd` (itself when it is one); null when unknown.
HWND TopLevelWindowOf(HWND hwnd);

// The window that takes the keyboard meant for the top-level window `hwnd`:
// itself while it is enabled; for a disabled one (a modal dialog runs), the
// window it owns that was active last, as the system moves the activation
// there. Null when none may have it.
HWND KeyboardHolderFor(HWND hwnd);

// The visible top-level windows of the process, whatever their thread, top
// of the z-order first.
std::vector<HWND> VisibleTopLevelWindows();

}  // namespace present::internal
