// win_probe: a second process for the tests of what processes share through
// the layer home. It prints one result per line:
//   win_probe register NAME...   the registered message number of each name
//   win_probe windows N          the handle values of N new windows
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/windows.h"

namespace {

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "register") == 0) {
    for (int i = 2; i < argc; ++i) std::printf("%u\n", RegisterWindowMessage(argv[i]));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "windows") == 0) {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.lpszClassName = "Probe";
    RegisterClass(&window_class);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
      HWND hwnd = CreateWindow("Probe", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd)));
    }
    return 0;
  }
  std::fprintf(stderr, "usage: win_probe register NAME... | windows N\n");
  return 2;
}
