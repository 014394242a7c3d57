// Telling the window observers (window_observer.h). Call with no lock held.
#pragma once

#include "platform/win/window_observer.h"

namespace winlayer::internal {

void NotifyWindowChange(HWND hwnd, WindowChange change);

}  // namespace winlayer::internal
