// Window text calls of window.h: they go through the window's procedure.
#include "platform/win/internal/remote_windows.h"
#include "platform/win/internal/text.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/message.h"
#include "platform/win/send.h"
#include "platform/win/window.h"

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The window procedure's answer decides the result, so a window that refuses the text makes this
  // FALSE without an error code being set here.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR text, int max_count) {
  if (max_count <= 0 || !text) return 0;
  // Ended before the handle is checked, so a caller that ignores the result still finds an empty
  // string.
  text[0] = '\0';
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Another process's window: its stored text, as Windows reads it.
  if (!winlayer::internal::IsLocalWindow(hwnd)) return winlayer::internal::RemoteWindowText(hwnd, text, max_count);
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count), reinterpret_cast<LPARAM>(text)));
}

// Copies the stored text without sending WM_GETTEXT, so a procedure that answers that message
// itself has no say in the result.
int InternalGetWindowText(HWND hwnd, LPSTR text, int max_count) {
  if (max_count <= 0 || !text) return 0;
  text[0] = '\0';
  winlayer::internal::LockedWindow window(hwnd);
  if (!window) return 0;
  return winlayer::internal::CopyTextOut(window->text, text, max_count);
}

// ICON_BIG yields slot 1 or null. Any other value yields slot 0 and falls back to slot 1 when that
// is empty.
HICON InternalGetWindowIcon(HWND hwnd, WPARAM which) {
  winlayer::internal::LockedWindow window(hwnd);
  if (!window) return nullptr;
  if (which == ICON_BIG) return window->icons[1];
  return window->icons[0] ? window->icons[0] : window->icons[1];
}

int GetWindowTextLength(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
