// What the programs that the display test runs (present_demo, ui_gallery)
// share: loading the display libraries for good, and draining the queue.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "platform/win/message_queue.h"

namespace present_test {

// SDL loads the X libraries itself and unloads them when it quits, after which
// LeakSanitizer cannot tell whose the X libraries' own leftovers are (they show
// up under a wrong module) and the suppressions for those libraries cannot
// match. Loaded here for good first, they stay where LeakSanitizer can name them.
inline void PinDisplayLibraries() {
  for (const char* name : {"libX11.so.6", "libX11-xcb.so.1", "libxcb.so.1", "libXext.so.6", "libXcursor.so.1",
                           "libXi.so.6", "libXfixes.so.3", "libXrandr.so.2", "libXss.so.1", "libxkbcommon.so.0"}) {
    dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
}

// Dispatches what is waiting now; false when it met WM_QUIT.
inline bool Drain() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

// Lets the display answer (window mapping, exposure) and the pumps run:
// drains twenty times, a little apart when there is a display to wait for.
inline void Settle(bool display = true) {
  for (int i = 0; i < 20; ++i) {
    Drain();
    if (display) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace present_test
