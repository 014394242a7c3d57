/*
 * Runs a message loop inside a button press, with the mouse captured, until the button goes up,
 * the capture is lost, the window is destroyed or WM_QUIT arrives. Pointer moves and the loop's
 * own timer go to the callbacks; other messages are dispatched, so the program's handlers run
 * meanwhile and may destroy the capture window.
 */
#include "platform/ui/internal/tracking.h"

#include "platform/win/keyboard_state.h"
#include "platform/win/message_queue.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

constexpr UINT_PTR kRepeatTimer = 0xFEF0;  // the loop's own timer on the capture window

}  // namespace

bool ButtonReleasedAlready() {
  MSG msg;
  // PM_NOREMOVE leaves the messages queued: a release still waiting there must reach the loop in
  // FollowPress.
  return !winlayer::IsKeyDown(VK_LBUTTON) && !PeekMessage(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEWHEEL, PM_NOREMOVE) &&
         !PeekMessage(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCRBUTTONDBLCLK, PM_NOREMOVE);
}

bool IsPointerMove(UINT message) { return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE; }

bool IsButtonUp(UINT message) { return message == WM_LBUTTONUP || message == WM_NCLBUTTONUP; }

bool FollowPress(HWND capture, const std::function<void(POINT)>& move, const std::function<void()>& repeat,
                 unsigned repeat_ms) {
  if (ButtonReleasedAlready()) return IsWindow(capture) != FALSE;
  SetCapture(capture);
  if (repeat) SetTimer(capture, kRepeatTimer, kFirstRepeatMs, nullptr);
  MSG msg;
  for (;;) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop further out
      break;
    }
    if (GetCapture() != capture || !IsWindow(capture)) break;
    if (IsButtonUp(msg.message)) break;
    if (IsPointerMove(msg.message)) {
      if (move) move(msg.pt);
      continue;
    }
    if (msg.message == WM_TIMER && msg.hwnd == capture && msg.wParam == kRepeatTimer) {
      if (repeat) repeat();
      // Setting the same timer again replaces the long first delay with repeat_ms. The callback
      // may have destroyed the window, hence the check.
      if (IsWindow(capture)) SetTimer(capture, kRepeatTimer, repeat_ms, nullptr);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (!IsWindow(capture)) return false;
  if (repeat) KillTimer(capture, kRepeatTimer);
  if (GetCapture() == capture) ReleaseCapture();
  return true;
}

}  // namespace ui::internal
