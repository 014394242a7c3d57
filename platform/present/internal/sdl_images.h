// The layer's cursors and window icons as SDL shows them.
#pragma once

#include <SDL2/SDL.h>

#include "platform/win/kernel/windef.h"

namespace present::internal {

// A new SDL cursor for a layer cursor; null when SDL cannot make one.
SDL_Cursor* MakeSdlCursor(HCURSOR cursor);

// The window manager's icon of a window: the layer window's own icon.
void ShowIcon(SDL_Window* window, HICON icon);

}  // namespace present::internal
