// What the SDL presenter asks of the X server behind SDL's windows. Every
// answer is 0 (or -1) where SDL talks to another kind of display.
#pragma once

#include <SDL2/SDL.h>

namespace present::internal {

// The connection's file descriptor, -1 when SDL does not talk to an X server.
int DisplayConnection(SDL_Window* window);

// The X window that shows an SDL window; 0 when SDL does not talk to an X server.
unsigned long XWindowOf(SDL_Window* window);

// The X window an X DestroyNotify is about; 0 for any other event.
unsigned long DestroyedXWindow(const SDL_Event& event);

}  // namespace present::internal
