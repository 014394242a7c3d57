/*
 * Keeps the process-wide list of window classes in the shared user state and answers questions
 * about the class of a window. Registering stores an entry with its own copies of the names and
 * hands out an atom; later lookups take a name or that atom and go through one linear search,
 * which expects the user lock to be held. Queries that start from a window handle lock the window
 * and read the class entry it refers to.
 */
#include "platform/win/window_class.h"

#include <algorithm>

#include "platform/win/internal/text.h"
#include "platform/win/nonclient.h"
#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"

namespace winlayer::internal {
namespace {

// An atom travels in the pointer value itself, so anything up to 0xFFFF is a number and must not
// be dereferenced. Null passes this test too, so callers rule it out first.
bool IsClassAtom(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

}  // namespace

std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name_or_atom) {
  if (!name_or_atom) return nullptr;
  for (const auto& window_class : User().classes) {
    if (IsClassAtom(name_or_atom) ? window_class->atom == reinterpret_cast<std::uintptr_t>(name_or_atom)
                                  : EqualsIgnoreCase(window_class->name, name_or_atom)) {
      return window_class;
    }
  }
  return nullptr;
}

}  // namespace winlayer::internal

namespace internal = winlayer::internal;

ATOM RegisterClass(const WNDCLASS* window_class) {
  if (!window_class || !window_class->lpfnWndProc || !window_class->lpszClassName ||
      internal::IsClassAtom(window_class->lpszClassName) || !*window_class->lpszClassName ||
      window_class->cbWndExtra < 0 || window_class->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  internal::UserState& user = internal::User();
  std::lock_guard lock(user.mutex);
  // The check and the insertion happen under one lock, so two threads cannot both register the
  // same name.
  if (internal::FindClassLocked(window_class->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto entry = std::make_shared<internal::WindowClass>();
  entry->name = window_class->lpszClassName;
  const bool menu_is_name = window_class->lpszMenuName && !internal::IsClassAtom(window_class->lpszMenuName);
  if (menu_is_name) entry->menu_name = window_class->lpszMenuName;
  entry->atom = user.next_atom++;
  entry->registration = *window_class;
  // The copied struct still points at the caller's strings. It is redirected to the entry's own
  // copies, which stay put when the list grows because the list holds shared pointers. A menu
  // given as a number is kept as it is.
  entry->registration.lpszClassName = entry->name.c_str();
  if (menu_is_name) entry->registration.lpszMenuName = entry->menu_name.c_str();
  user.classes.push_back(entry);
  return entry->atom;
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance) {
  (void)instance;  // classes are process-wide here
  internal::UserState& user = internal::User();
  std::lock_guard lock(user.mutex);
  std::shared_ptr<internal::WindowClass> window_class = internal::FindClassLocked(class_name);
  if (!window_class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (window_class->window_count > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  std::erase(user.classes, window_class);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, LPWNDCLASS window_class) {
  (void)instance;
  std::lock_guard lock(internal::User().mutex);
  // The names in the caller's copy point into the class entry, so they last only as long as that
  // entry.
  std::shared_ptr<internal::WindowClass> found = internal::FindClassLocked(class_name);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *window_class = found->registration;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR class_name, int max_count) {
  internal::LockedWindow window(hwnd);
  if (!window) return 0;
  return internal::CopyTextOut(window->window_class->name, class_name, max_count);
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  internal::LockedWindow window(hwnd);
  if (!window) return 0;
  const WNDCLASS& registration = window->window_class->registration;
  if (index == GCLP_HCURSOR) return reinterpret_cast<ULONG_PTR>(registration.hCursor);
  if (index == GCLP_HICON) return reinterpret_cast<ULONG_PTR>(registration.hIcon);
  return 0;
}

bool winlayer::CannotClose(HWND hwnd) {
  internal::LockedWindow window(hwnd);
  return window && (window->window_class->registration.style & CS_NOCLOSE) != 0;
}
