/*
 * Finds windows by handle in one process-wide table and drops a finished thread's windows from it.
 * Functions ending in Locked need the user lock held by the caller, while LookupWindow and
 * LockedWindow take it themselves and, as the mutex is not recursive, must not be used under it.
 * Parents are kept as handles and looked up at each use.
 */
#include "platform/win/internal/window_table.h"

#include <algorithm>

#include "platform/win/internal/observers.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/window_styles.h"

namespace winlayer::internal {

UserState& User() {
  static UserState* state = new UserState;  // lives until exit: threads end after statics go
  return *state;
}

// lock_ is declared before window_, so the lock is already held when the lookup runs.
LockedWindow::LockedWindow(HWND hwnd) : lock_(User().mutex), window_(FindWindowLocked(hwnd)) {
  if (!window_) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
}

WindowObject* FindWindowLocked(HWND hwnd) {
  UserState& user = User();
  auto it = user.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == user.windows.end() ? nullptr : it->second.get();
}

std::shared_ptr<WindowObject> LookupWindow(HWND hwnd) {
  UserState& user = User();
  {
    std::lock_guard lock(user.mutex);
    auto it = user.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it != user.windows.end()) return it->second;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

std::vector<HWND>& SiblingsLocked(const WindowObject& window) {
  if (window.parent) {
    if (WindowObject* parent = FindWindowLocked(window.parent)) return parent->children;
  }
  // Also reached when the parent has left the table. The reference is good only while the lock is
  // held.
  return User().top_level;
}

bool IsVisibleLocked(const WindowObject& window) {
  for (const WindowObject* w = &window; w; w = w->parent ? FindWindowLocked(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

void RemoveThreadWindows(DWORD thread_id) {
  std::vector<std::shared_ptr<WindowObject>> dropped;  // destroyed outside the lock
  UserState& user = User();
  std::unique_lock lock(user.mutex);
  for (auto it = user.windows.begin(); it != user.windows.end();) {
    if (it->second->thread_id != thread_id) {
      ++it;
      continue;
    }
    dropped.push_back(it->second);
    it = user.windows.erase(it);
  }
  // Unlinking waits until the whole thread's windows have left the map: a parent dropped with its
  // child is no longer found, and its list needs no update.
  for (const auto& window : dropped) {
    window->window_class->window_count--;
    std::erase(user.top_level, window->hwnd);
    if (WindowObject* parent = FindWindowLocked(window->parent)) std::erase(parent->children, window->hwnd);
  }
  // Observers run without the lock, so one that looks up a window does not deadlock.
  lock.unlock();
  for (const auto& window : dropped) NotifyWindowChange(window->hwnd, WindowChange::kDestroyed);
}

}  // namespace winlayer::internal
