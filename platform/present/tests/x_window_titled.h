// The X window that shows a layer's window, for the display test's programs
// that hand it to the test. Apart from display_program.h: SDL's window-system
// header brings Xlib's macros (None, Bool, Status) with it.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "platform/present/tests/display_program.h"

namespace present_test {

// The X window that shows the layer's window of this title; 0 when none does.
inline unsigned long XWindowTitled(const char* title) {
  SDL_Window* window = SdlWindowTitled(title);
  if (!window) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

}  // namespace present_test
