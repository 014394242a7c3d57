/*
 * Gives a closure a window of its own to receive messages. The window starts with the default
 * procedure of a class registered once; the constructor then stores the object in the window's
 * user data and switches to Procedure, which finds the object there and calls its handler. The
 * object must stay at one address while the window lives.
 */
#include "platform/vcl/utility_window.h"

#include <mutex>

#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "platform/win/window_styles.h"

namespace vcl {

namespace {

constexpr LPCSTR kClassName = "TPUtilWindow";

void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = DefWindowProc;
    window_class.lpszClassName = kClassName;
    RegisterClass(&window_class);
  });
}

}  // namespace

TUtilityWindow::TUtilityWindow(Handler handler) : handler_(std::move(handler)) {
  RegisterOnce();
  handle_ = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (handle_) {
    // Stored before the procedure is switched, so Procedure finds the object from its first
    // message.
    SetWindowLongPtr(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtr(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
  }
}

TUtilityWindow::~TUtilityWindow() {
  if (handle_) {
    // Cleared first, so messages sent during destruction get the default answer instead of
    // reaching a handler whose owner may be partly destroyed.
    SetWindowLongPtr(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
}

LRESULT TUtilityWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(handle_, message, wParam, lParam);
}

LRESULT TUtilityWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TUtilityWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self || !self->handler_) return DefWindowProc(hwnd, message, wParam, lParam);
  return self->handler_(message, wParam, lParam);
}

}  // namespace vcl
