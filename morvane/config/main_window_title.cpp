#include "morvane/config/main_window_title.h"

#include <string>
#include <utility>

#include "morvane/persist/config_set.h"
#include "platform/win/window.h"

namespace morvane {
namespace {

// Set once by the start-up code on the GUI thread.
MainWindowHandleGetter& Getter() {
  static MainWindowHandleGetter getter;
  return getter;
}

}  // namespace

MainWindowHandleGetter SetMainWindowHandleGetter(MainWindowHandleGetter getter) {
  return std::exchange(Getter(), std::move(getter));
}

HWND MainWindowHandle(TWindow* window) {
  if (!window || !Getter()) return nullptr;
  return Getter()(window);
}

void RetitleMainWindow(TWindow* window, const char* file_name) {
  const HWND handle = MainWindowHandle(window);
  if (!handle || !file_name) return;
  char title[260] = "";
  GetWindowText(handle, title, sizeof title);
  SetWindowText(handle, RetitledCaption(title, file_name).c_str());
}

}  // namespace morvane
