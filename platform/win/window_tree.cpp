// The parent/child/owner relations of window.h.
#include <algorithm>

#include "platform/win/internal/observers.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/window.h"

namespace internal = winlayer::internal;

// WS_CHILD is tested first, so a window with both bits reports its parent. One with neither bit
// gets null even if it has an owner; GetWindow with GW_OWNER still tells it.
HWND GetParent(HWND hwnd) {
  internal::LockedWindow window(hwnd);
  if (!window) return nullptr;
  if (window->style & WS_CHILD) return window->parent;
  return (window->style & WS_POPUP) ? window->owner : nullptr;
}

namespace {

// With the user lock held: the move of SetParent.
bool MoveUnderLocked(HWND child, HWND new_parent, HWND& old_parent) {
  internal::WindowObject* window = internal::FindWindowLocked(child);
  // A null new_parent is a valid request for the top level; only a non-null handle that isn't
  // found is an error.
  internal::WindowObject* parent = new_parent ? internal::FindWindowLocked(new_parent) : nullptr;
  if (!window || (new_parent && !parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // A window cannot go under itself or one of its descendants.
  for (const internal::WindowObject* p = parent; p; p = internal::FindWindowLocked(p->parent)) {
    // The walk begins at the new parent itself, which also catches a window put under itself. With
    // A over B over C, moving A under C visits C, B and then A, and is refused. A loop in the
    // parent chain would keep this walk and IsChild from ending.
    if (p == window) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  old_parent = window->parent;
  // SiblingsLocked goes by the window's current parent: take the child out of the old list before
  // the parent changes, and look the list up again afterwards.
  std::erase(internal::SiblingsLocked(*window), child);
  window->parent = new_parent;
  std::vector<HWND>& siblings = internal::SiblingsLocked(*window);
  siblings.insert(siblings.begin(), child);  // on top of its new siblings
  return true;
}

}  // namespace

HWND SetParent(HWND child, HWND new_parent) {
  HWND old_parent = nullptr;
  {
    std::lock_guard lock(internal::User().mutex);
    if (!MoveUnderLocked(child, new_parent, old_parent)) return nullptr;
  }
  // Sent after the block above has released the user mutex, so observers don't run under it. A
  // null result can also mean that the window had no parent before.
  internal::NotifyWindowChange(child, winlayer::WindowChange::kStyle);
  return old_parent;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  internal::LockedWindow window(hwnd);
  if (!window) return nullptr;
  if (relation == GW_OWNER) return window->owner;
  if (relation == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  // Siblings are kept topmost first, so GW_HWNDNEXT is the window just below and GW_HWNDPREV the
  // one just above; both give null at the ends.
  const std::vector<HWND>& siblings = internal::SiblingsLocked(*window);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  if (it == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
      return it != siblings.begin() ? *(it - 1) : nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// Climbs from hwnd's parent upwards, so deeper descendants count too, but a window is not its own
// child.
BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  while (window && window->parent) {
    if (window->parent == parent) return TRUE;
    window = internal::FindWindowLocked(window->parent);
  }
  return FALSE;
}

namespace {

// A null thread_id takes the windows of all threads. The handles are copied under the lock and
// proc runs without it, so proc may itself create, destroy or move windows.
BOOL EnumTopLevel(const DWORD* thread_id, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> windows;
  {
    std::lock_guard lock(internal::User().mutex);
    for (HWND hwnd : internal::User().top_level) {
      const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
      if (window && !window->destroying && (!thread_id || window->thread_id == *thread_id)) windows.push_back(hwnd);
    }
  }
  for (HWND hwnd : windows) {
    // An earlier call of proc may have destroyed this window, so it is checked again. The first
    // FALSE from proc ends the enumeration.
    if (IsWindow(hwnd) && !proc(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) { return EnumTopLevel(nullptr, proc, lParam); }

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM lParam) {
  return EnumTopLevel(&thread_id, proc, lParam);
}
