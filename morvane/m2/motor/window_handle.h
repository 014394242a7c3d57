// The motor controllers know their windows (the M² control bar) as window
// objects; what they post to and search from is the window's handle, which
// the program's neighbours give (morvane/config/neighbours.h).
#pragma once

#include "platform/win/kernel/windef.h"

class TWindow;

namespace morvane::m2 {

// The window's handle; null without a window or a getter.
HWND WindowHandle(TWindow* window);

}  // namespace morvane::m2
