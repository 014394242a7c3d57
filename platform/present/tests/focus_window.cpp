// A main window and a pop-up it owns, for the display tests of where the
// keyboard goes:
//
//   focus_window --out DIR   shows both and writes DIR/windows (their X
//                            windows, in hex: main, then pop-up); pumps until
//                            DIR/go (the test has given the pop-up the X
//                            keyboard focus by then) and says in DIR/popup-had
//                            whether the pop-up had it; destroys the pop-up,
//                            pumps until DIR/done, and ends (status 0)
//   focus_window --out DIR --modal
//                            the pop-up is a modal dialog: the main window
//                            disabled, the focus in the dialog's field; then a
//                            tool tip of the main window shows, and
//                            DIR/tip-took says whether the tool tip or the
//                            main window took the display's keyboard; writes
//                            DIR/windows, pumps until DIR/go (the test has
//                            given the main window the X keyboard focus and
//                            typed Escape by then) and writes DIR/keys: the
//                            keys each window received ("field 27"), then ends
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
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

// The keys the windows received, "<window> <virtual key>" a line.
std::string keys;
HWND main_window = nullptr, main_child = nullptr, field = nullptr;

LRESULT KeyRecorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    const char* name = hwnd == field         ? "field"
                       : hwnd == main_child  ? "main-child"
                       : hwnd == main_window ? "main"
                                             : "other";
    keys += std::string(name) + " " + std::to_string(wParam) + "\n";
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

bool SdlKeyboardOn(const char* title) { return SDL_GetKeyboardFocus() == present_test::SdlWindowTitled(title); }

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = present_test::StartPhotographing(argc, argv, "focus_window");
  if (out.empty()) return 2;
  const bool modal = argc > 3 && std::strcmp(argv[3], "--modal") == 0;
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::KindFromEnvironment());
  if (presenter->kind() != present::PresenterKind::kSdl) return 3;

  WNDCLASS window_class{};
  window_class.lpfnWndProc = KeyRecorder;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  window_class.lpszClassName = "FocusWindow";
  RegisterClass(&window_class);
  main_window = CreateWindow("FocusWindow", kMainTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  const HWND popup = CreateWindow("FocusWindow", kPopupTitle, WS_POPUP | WS_CAPTION | WS_VISIBLE, 120, 90, 200, 100,
                                  main_window, nullptr, nullptr, nullptr);
  if (!main_window || !popup) return 4;
  if (modal) {
    main_child =
        CreateWindow("FocusWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 40, main_window, nullptr, nullptr, nullptr);
    field = CreateWindow("FocusWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, popup, nullptr, nullptr, nullptr);
    // What a modal dialog does: its owner disabled, itself active with the focus.
    EnableWindow(main_window, FALSE);
    SetActiveWindow(popup);
    SetFocus(field);
    present_test::Settle();
    // The pointer rested on the main window: its tool tip shows.
    const HWND tip = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, "FocusWindow", "Focus tip", WS_POPUP | WS_BORDER,
                                    60, 150, 80, 20, main_window, nullptr, nullptr, nullptr);
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    present_test::Settle();
    const bool took = SdlKeyboardOn("Focus tip") || SdlKeyboardOn(kMainTitle) || GetFocus() != field;
    present_test::WriteWhole(out / "tip-took", took ? "yes\n" : "no\n");
  } else {
    present_test::Settle();
  }
  const unsigned long main_x = present_test::XWindowTitled(kMainTitle);
  const unsigned long popup_x = present_test::XWindowTitled(kPopupTitle);
  if (!main_x || !popup_x) return 5;
  char ids[64];
  std::snprintf(ids, sizeof ids, "%lx %lx\n", main_x, popup_x);
  present_test::WriteWhole(out / "windows", ids);

  if (modal) {
    if (!PumpUntil(out / "go")) return 6;
    present_test::Settle();
    present_test::WriteWhole(out / "keys", keys);
  } else {
    if (!PumpUntil(out / "go")) return 6;
    present_test::Settle();
    present_test::WriteWhole(out / "popup-had", SdlKeyboardOn(kPopupTitle) ? "yes\n" : "no\n");
    DestroyWindow(popup);
    if (!PumpUntil(out / "done")) return 7;
  }
  DestroyWindow(main_window);
  present_test::Drain();
  presenter.reset();
  return 0;
}
