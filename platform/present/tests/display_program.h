// What the programs that the display tests run (present_demo, ui_gallery,
// gone_window, focus_window, please_wait_gallery) share: loading the display
// libraries for good, finding a window on the display, and draining the queue.
#pragma once

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/gdi/cp1252.h"
#include "platform/win/message_queue.h"
#include "platform/win/pump_hook.h"
#include "platform/win/window.h"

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

// The start of a program that photographs into `--out DIR`: the display
// libraries pinned and DIR made. Empty, after the usage line, without one.
inline std::filesystem::path StartPhotographing(int argc, char** argv, const char* program) {
  PinDisplayLibraries();
  std::filesystem::path out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: %s --out DIR\n", program);
    return out;
  }
  std::filesystem::create_directories(out);
  return out;
}

// The SDL window that shows the layer's window of this (code page 1252)
// title; null when none does.
inline SDL_Window* SdlWindowTitled(const char* title) {
  const std::string wanted = gdi::Utf8OfCp1252(title);
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && SDL_GetWindowTitle(window) == wanted) return window;
  }
  return nullptr;
}

// Writes `text` to `path` whole: a test that waits for the file to appear
// (testing_kit::WaitForFile) reads it at once, so it appears with its text.
inline void WriteWhole(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path part = path;
  part += ".part";
  std::ofstream(part, std::ios::binary) << text;
  std::filesystem::rename(part, path);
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

// Has the thread of `hwnd` do `action` (what only that thread may do: read
// its window's surface, show or hide it), draining this thread's queue while
// it waits, 10 s at most; the action's answer, false when it did not run.
inline bool OnWindowThread(HWND hwnd, const std::function<bool()>& action) {
  auto result = std::make_shared<std::atomic<int>>(-1);
  if (!winlayer::RunOnThread(GetWindowThreadProcessId(hwnd, nullptr),
                             [result, action] { *result = action() ? 1 : 0; })) {
    return false;
  }
  for (int i = 0; i < 1000 && *result < 0; ++i) {
    Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return *result == 1;
}

}  // namespace present_test
