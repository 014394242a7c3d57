// A main window and a pop-up it owns, for the display test of the keyboard
// handed back when the window that has it goes:
//
//   focus_window --out DIR   shows both and writes DIR/windows (their X
//                            windows, in hex: main, then pop-up); pumps until
//                            DIR/go (the test has given the pop-up the X
//                            keyboard focus by then) and says in DIR/popup-had
//                            whether the pop-up had it; destroys the pop-up,
//                            pumps until DIR/done, and ends (status 0)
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

constexpr const char* kMainTitle = "Focus main";
constexpr const char* kPopupTitle = "Focus pop-up";

// Pumps until `file` appears, 30 s at most.
bool PumpUntil(const std::filesystem::path& file) {
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::exists(file)) return true;
    present_test::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = present_test::StartPhotographing(argc, argv, "focus_window");
  if (out.empty()) return 2;
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::KindFromEnvironment());
  if (presenter->kind() != present::PresenterKind::kSdl) return 3;

  WNDCLASS window_class{};
  window_class.lpfnWndProc = DefWindowProc;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  window_class.lpszClassName = "FocusWindow";
  RegisterClass(&window_class);
  const HWND main_window = CreateWindow("FocusWindow", kMainTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200,
                                        nullptr, nullptr, nullptr, nullptr);
  const HWND popup = CreateWindow("FocusWindow", kPopupTitle, WS_POPUP | WS_CAPTION | WS_VISIBLE, 120, 90, 200, 100,
                                  main_window, nullptr, nullptr, nullptr);
  if (!main_window || !popup) return 4;
  present_test::Settle();
  const unsigned long main_x = present_test::XWindowTitled(kMainTitle);
  const unsigned long popup_x = present_test::XWindowTitled(kPopupTitle);
  if (!main_x || !popup_x) return 5;
  char ids[64];
  std::snprintf(ids, sizeof ids, "%lx %lx\n", main_x, popup_x);
  present_test::WriteWhole(out / "windows", ids);

  if (!PumpUntil(out / "go")) return 6;
  present_test::Settle();
  const bool had = SDL_GetKeyboardFocus() == present_test::SdlWindowTitled(kPopupTitle);
  present_test::WriteWhole(out / "popup-had", had ? "yes\n" : "no\n");
  DestroyWindow(popup);
  if (!PumpUntil(out / "done")) return 7;
  DestroyWindow(main_window);
  present_test::Drain();
  presenter.reset();
  return 0;
}
