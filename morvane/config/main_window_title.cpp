/*
 * Finds the main window's handle through the installed getter and rewrites its caption to name a
 * file, leaving the window alone when the window, getter, handle or file name is null.
 */
#include "morvane/config/main_window_title.h"

#include <string>

#include "morvane/config/neighbours.h"
#include "morvane/persist/config_set.h"
#include "platform/win/window.h"

namespace morvane {
HWND MainWindowHandle(TWindow* window) {
  const MainWindowHandleGetter& getter = InstalledNeighbours().main_window_handle;
  if (!window || !getter) return nullptr;
  return getter(window);
}

void RetitleMainWindow(TWindow* window, const char* file_name) {
  const HWND handle = MainWindowHandle(window);
  if (!handle || !file_name) return;
  // Holds 259 characters and the terminator; a longer caption is cut.
  char title[260] = "";
  GetWindowText(handle, title, sizeof title);
  SetWindowText(handle, RetitledCaption(title, file_name).c_str());
}

}  // namespace morvane
