/*
 * Asks SDL for the X11 side of its windows and events: the connection's descriptor, a window's X
 * window, and the X window that a DestroyNotify names. Built without SDL's X11 driver, or run on
 * another one, each function gives its "none" value.
 */
#include "platform/present/internal/sdl_x11.h"

#include <SDL2/SDL_syswm.h>

namespace present::internal {

int DisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL checks this version, so it must be filled in before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    return XConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  // Not 0, which is a valid descriptor.
  return -1;
}

unsigned long XWindowOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
#else
  (void)window;
#endif
  return 0;
}

unsigned long DestroyedXWindow(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (event.type == SDL_SYSWMEVENT && message && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify) {
    return message->msg.x11.event.xdestroywindow.window;
  }
#else
  (void)event;
#endif
  return 0;
}

}  // namespace present::internal
