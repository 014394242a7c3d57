// How the configuration reaches the main window's title, which names the
// configuration file in use. The main window is the application's frame
// window; the start-up code tells how to get its window handle once that
// window exists, as one of Morvane's neighbours (neighbours.h). Without that
// (or without a main window) nothing is retitled.
//
//   neighbours.main_window_handle = [](TWindow* window) { return window->GetHandle(); };
#pragma once

#include "platform/win/kernel/windef.h"

class TWindow;

namespace morvane {

// The window's handle, or null.
HWND MainWindowHandle(TWindow* window);

// Sets the title of `window` to the one that names `file_name`
// (RetitledCaption in config_set.h).
void RetitleMainWindow(TWindow* window, const char* file_name);

}  // namespace morvane
