// Two windows whose display windows another X client destroys, for the
// display test:
//
//   gone_window --out DIR   shows a tool window and a main window and writes
//                           DIR/windows (their X windows, in hex: tool, then
//                           main); waits for DIR/tool-destroyed (the test has
//                           destroyed the tool's X window by then), draws in
//                           the tool window as if nothing had happened, then
//                           runs its message loop: the tool window's
//                           WM_DESTROY writes DIR/tool-gone, the main
//                           window's ends the program (status 0)
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/gdi/wingdi.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/present/tests/x_window_titled.h"
#include "platform/win/windows.h"

namespace {

constexpr const char* kMainTitle = "Gone main";
constexpr const char* kToolTitle = "Gone tool";

std::filesystem::path out;
HWND main_window = nullptr;

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    if (hwnd == main_window) {
      PostQuitMessage(0);
    } else {
      present_test::WriteWhole(out / "tool-gone", "gone\n");
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "gone_window");
  if (out.empty()) return 2;
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::KindFromEnvironment());
  if (presenter->kind() != present::PresenterKind::kSdl) return 3;

  WNDCLASS window_class{};
  window_class.lpfnWndProc = Procedure;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  window_class.lpszClassName = "GoneWindow";
  RegisterClass(&window_class);
  main_window = CreateWindow("GoneWindow", kMainTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  const HWND tool = CreateWindow("GoneWindow", kToolTitle, WS_POPUP | WS_BORDER | WS_VISIBLE, 400, 30, 150, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  if (!main_window || !tool) return 4;
  present_test::Settle();
  const unsigned long tool_x = present_test::XWindowTitled(kToolTitle),
                      main_x = present_test::XWindowTitled(kMainTitle);
  if (!tool_x || !main_x) return 5;
  char ids[64];
  std::snprintf(ids, sizeof ids, "%lx %lx\n", tool_x, main_x);
  present_test::WriteWhole(out / "windows", ids);

  // Not pumping meanwhile: the display's word that the window is gone stays
  // unread while the window is drawn and shown once more.
  for (int i = 0; i < 3000 && !std::filesystem::exists(out / "tool-destroyed"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  InvalidateRect(tool, nullptr, TRUE);
  UpdateWindow(tool);
  presenter->ReadBack(tool);

  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  const bool both_gone = !IsWindow(main_window) && !IsWindow(tool);
  presenter.reset();
  return both_gone ? 0 : 6;
}
