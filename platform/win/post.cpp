/*
 * Puts messages into thread queues without waiting for them to be handled. A window message goes
 * to the queue of the window's thread, or over the transport when the window is not local; a
 * thread message goes straight to a thread's queue with a null window. Local posts of both kinds
 * end in one helper, which stamps time and pointer position, turns a refusal into a last error and
 * tells the hooks.
 */
#include "platform/win/post.h"

#include "platform/win/kernel/clock.h"
#include "platform/win/cursor_position.h"
#include "platform/win/internal/dispatch.h"
#include "platform/win/internal/remote_windows.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"

namespace internal = winlayer::internal;

namespace {

// `gone_error` is the error for a queue whose thread has ended.
BOOL PostTo(internal::ThreadQueue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD gone_error) {
  // Starts at 0,0 so that the message holds a defined position whatever GetCursorPos does.
  POINT pointer{0, 0};
  GetCursorPos(&pointer);
  switch (queue.Post(MSG{hwnd, message, wParam, lParam, GetTickCount(), pointer})) {
    case internal::PostResult::kPosted:
      break;
    case internal::PostResult::kFull:
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return FALSE;
    case internal::PostResult::kClosed:
      SetLastError(gone_error);
      return FALSE;
  }
  // Hooks hear only of messages the queue accepted, and the receiving thread may already have
  // taken this one.
  internal::NotifyHooks(winlayer::MessageEvent::kPosted, hwnd, message, wParam, lParam);
  return TRUE;
}

}  // namespace

namespace winlayer::internal {

BOOL PostLocal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The shared pointer keeps the queue alive once the mutex is released, even if the window goes
  // away before the post.
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard lock(User().mutex);
    if (WindowObject* window = FindWindowLocked(hwnd)) queue = window->queue;
  }
  if (!queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostTo(*queue, hwnd, message, wParam, lParam, ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace winlayer::internal

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) {
    return PostTo(internal::CurrentQueue(), nullptr, message, wParam, lParam, ERROR_INVALID_THREAD_ID);
  }
  if (internal::IsLocalWindow(hwnd)) return internal::PostLocal(hwnd, message, wParam, lParam);
  if (internal::RemoteWindows* remote = internal::Remote()) {
    // An empty optional falls through to the invalid handle error; a FALSE from the other side is
    // returned as it is.
    if (std::optional<BOOL> posted = remote->Post(hwnd, message, wParam, lParam)) return *posted;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<internal::ThreadQueue> queue = internal::QueueOfThread(thread_id);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostTo(*queue, nullptr, message, wParam, lParam, ERROR_INVALID_THREAD_ID);
}
