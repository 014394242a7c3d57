/*
 * Keeps the keyboard focus and the mouse capture as window handles in the calling thread's queue.
 * Each change stores the new handle before it sends any message, so a handler that asks for the
 * focus or capture already sees the new state. SendMessage runs handlers that may call back into
 * these functions.
 */
#include "platform/win/internal/thread_queue.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/send.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace internal = winlayer::internal;

namespace {

// Focus and capture go only to windows of the calling thread.
bool IsOwnWindow(HWND hwnd) {
  std::shared_ptr<internal::WindowObject> window = internal::LookupWindow(hwnd);
  return window && window->thread_id == GetCurrentThreadId();
}

}  // namespace

HWND SetFocus(HWND hwnd) {
  internal::ThreadQueue& queue = internal::CurrentQueue();
  // A refused window leaves the focus as it was. A null hwnd passes and clears it.
  if (hwnd && !IsOwnWindow(hwnd)) return nullptr;
  const HWND previous = queue.focus;
  if (hwnd == previous) return previous;
  queue.focus = hwnd;
  // The stored handle may outlive its window, hence the IsWindow test.
  if (previous && IsWindow(previous)) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The old window's handler may have moved the focus again.
  if (hwnd && queue.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return internal::CurrentQueue().focus; }

HWND SetCapture(HWND hwnd) {
  internal::ThreadQueue& queue = internal::CurrentQueue();
  if (hwnd && !IsOwnWindow(hwnd)) return nullptr;
  const HWND previous = queue.capture;
  queue.capture = hwnd;
  // Capturing the same window again sends nothing.
  if (previous && previous != hwnd && IsWindow(previous)) {
    SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return previous;
}

BOOL ReleaseCapture() {
  internal::ThreadQueue& queue = internal::CurrentQueue();
  const HWND previous = queue.capture;
  queue.capture = nullptr;
  // A zero lParam says that no window takes the capture over.
  if (previous && IsWindow(previous)) SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return internal::CurrentQueue().capture; }
