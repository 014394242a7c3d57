// GetWindowLong(Ptr) and SetWindowLong(Ptr) of window.h.
#include <cstring>

#include "platform/win/internal/observers.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/window.h"

namespace internal = winlayer::internal;

namespace {

// Reads or replaces one value; `value` null reads. Sets ERROR_INVALID_INDEX
// for an index the window does not have.
template <class T>
bool AccessExtra(internal::WindowObject& window, int index, T& out, const T* value) {
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(T) > window.extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  std::memcpy(&out, window.extra.data() + index, sizeof(T));
  if (value) std::memcpy(window.extra.data() + index, value, sizeof(T));
  return true;
}

LONG_PTR AccessLong(HWND hwnd, int index, const LONG_PTR* value) {
  internal::LockedWindow window(hwnd);
  if (!window) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(window->proc);
      if (value) window->proc = reinterpret_cast<WNDPROC>(*value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(window->instance);
      if (value) window->instance = reinterpret_cast<HINSTANCE>(*value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
      if (value && !window->parent) window->owner = reinterpret_cast<HWND>(*value);
      return old;
    case GWLP_ID:
      old = window->id;
      if (value) window->id = *value;
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(window->style);
      if (value) window->style = static_cast<DWORD>(*value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(window->ex_style);
      if (value) window->ex_style = static_cast<DWORD>(*value);
      return old;
    case GWLP_USERDATA:
      old = window->user_data;
      if (value) window->user_data = *value;
      return old;
    default:
      AccessExtra(*window, index, old, value);
      return old;
  }
}

}  // namespace

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return AccessLong(hwnd, index, nullptr); }

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  const LONG_PTR old = AccessLong(hwnd, index, &value);
  if ((index == GWL_STYLE || index == GWL_EXSTYLE) && old != value && IsWindow(hwnd)) {
    winlayer::internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kStyle);
  }
  return old;
}

// The 32-bit forms cannot carry a pointer: the pointer indexes fail as on
// 64-bit Windows, the extra bytes are read 4 at a time. Reads or replaces one
// 32-bit extra value; `value` null reads. False when the index is not an
// extra-bytes index (the caller goes on with the named values).
namespace {

bool AccessExtraLong(HWND hwnd, int index, const LONG* value, LONG& old) {
  if (index < 0) return false;
  internal::LockedWindow window(hwnd);
  if (!window) return true;
  AccessExtra<LONG>(*window, index, old, value);
  return true;
}

bool IsPointerIndex(int index) {
  if (index != GWL_WNDPROC && index != GWL_HINSTANCE && index != GWL_HWNDPARENT) return false;
  SetLastError(ERROR_INVALID_INDEX);
  return true;
}

}  // namespace

LONG GetWindowLong(HWND hwnd, int index) {
  if (IsPointerIndex(index)) return 0;
  LONG old = 0;
  if (AccessExtraLong(hwnd, index, nullptr, old)) return old;
  return static_cast<LONG>(AccessLong(hwnd, index, nullptr));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (IsPointerIndex(index)) return 0;
  LONG old = 0;
  if (AccessExtraLong(hwnd, index, &value, old)) return old;
  // Styles are DWORDs: keep their bits, not a sign extension.
  const LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                                     : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, wide));
}
