// The user-interface layer's hooks into the window core, and the menu bar of a
// top-level window.
#include "platform/win/user_defaults.h"

#include <atomic>

#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/window_position.h"
#include "platform/win/window_styles.h"

namespace winlayer {
namespace {

// Null means nothing is installed. The hooks are atomics of their own, so reading them does not
// take the User() mutex.
std::atomic<UserDefaults> user_defaults{nullptr};
std::atomic<SystemClassProvider> class_provider{nullptr};

}  // namespace

// The release pairs with the acquire in CurrentUserDefaults: a thread that sees the handler also
// sees what was written before it was installed.
void SetUserDefaults(UserDefaults handler) { user_defaults.store(handler, std::memory_order_release); }

void SetSystemClassProvider(SystemClassProvider provider) { class_provider.store(provider, std::memory_order_release); }

namespace internal {

UserDefaults CurrentUserDefaults() { return user_defaults.load(std::memory_order_acquire); }

void ProvideSystemClass(LPCSTR class_name) {
  // Loaded once, so the pointer tested is the pointer called.
  const SystemClassProvider provider = class_provider.load(std::memory_order_acquire);
  if (!provider) return;
  {
    // The lock ends with this block, before the provider runs. Two threads may therefore both miss
    // the class and both call the provider.
    std::lock_guard lock(User().mutex);
    if (FindClassLocked(class_name)) return;
  }
  provider();
}

}  // namespace internal
}  // namespace winlayer

namespace internal = winlayer::internal;

HMENU GetMenu(HWND hwnd) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A child gives null without setting an error, unlike an unknown window.
  return (window->style & WS_CHILD) ? nullptr : window->menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  {
    // Held only while the window is looked up and changed; it is released before SetWindowPos
    // runs.
    std::lock_guard lock(internal::User().mutex);
    internal::WindowObject* window = internal::FindWindowLocked(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (window->style & WS_CHILD) {
      SetLastError(ERROR_CHILD_WINDOW_MENU);
      return FALSE;
    }
    // A null menu is stored like any other and leaves the window without one.
    window->menu = menu;
  }
  // The window keeps its rectangle; the frame grows or shrinks by the bar.
  return SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
