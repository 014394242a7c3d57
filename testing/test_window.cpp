/*
 * Hands each message of a test window to a std::function whose address travels as the last
 * argument of CreateWindowEx into the window's user data. Messages the handler declines, and those
 * that come before the address is stored, go to DefWindowProc.
 */
#include "testing/test_window.h"

namespace win_test {

LPCSTR TestWindowClass() {
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // The address is stored before the handler is looked up, so the handler gets this message
      // too. It runs inside CreateWindowEx, while hwnd_ of the TestWindow is still null.
      if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      }
      auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
      if (handler && *handler) {
        if (std::optional<LRESULT> result = (*handler)(hwnd, message, wParam, lParam)) return *result;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    };
    window_class.cbWndExtra = 16;
    window_class.lpszClassName = "BeamTestWindow";
    return RegisterClass(&window_class) != 0;
  }();
  (void)registered;
  return "BeamTestWindow";
}

TestWindow::TestWindow(Handler handler, const WindowOptions& options) : handler_(std::move(handler)) {
  const RECT& r = options.rect;
  hwnd_ = CreateWindowEx(options.ex_style, TestWindowClass(), options.title, options.style, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, options.parent, options.menu, nullptr, &handler_);
}

TestWindow::~TestWindow() {
  // The window may already be gone, closed by the test. handler_ is still alive in this body, so
  // the messages of the destruction reach it.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

}  // namespace win_test
