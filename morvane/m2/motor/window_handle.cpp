/*
 * Turns a window object into its native handle through a getter looked up per call.
 */
#include "morvane/m2/motor/window_handle.h"

#include "morvane/config/neighbours.h"

namespace morvane::m2 {

HWND WindowHandle(TWindow* window) {
  const WindowHandleGetter& getter = InstalledNeighbours().window_handle;
  if (!window || !getter) return nullptr;
  return getter(window);
}

}  // namespace morvane::m2
