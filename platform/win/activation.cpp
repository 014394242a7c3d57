/*
 * Keeps track of the active window per thread and of the last active pop-up per owner window.
 * SetActiveWindow stores the new window in the calling thread's queue, records it with its owners
 * and then sends the deactivation and activation messages. SetForegroundWindow raises a window and
 * activates it through the same path, or passes the call on when the window is not local. The
 * window table is read under the User mutex, which is released before messages are sent, because
 * handlers may call back into these functions.
 */
#include "platform/win/activation.h"

#include <cstdint>
#include <optional>

#include "platform/win/internal/remote_windows.h"
#include "platform/win/internal/thread_queue.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/send.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"
#include "platform/win/window_styles.h"

namespace internal = winlayer::internal;

namespace {

// The top-level window above `hwnd`, if it belongs to the calling thread.
HWND OwnTopLevel(HWND hwnd) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  while (window && window->parent) window = internal::FindWindowLocked(window->parent);
  // A window being destroyed or owned by another thread counts as not found, so a thread activates
  // only its own windows.
  if (!window || window->destroying || window->thread_id != GetCurrentThreadId()) return nullptr;
  return window->hwnd;
}

// Each owner above `hwnd` remembers it as its last active pop-up.
void RememberActivePopup(HWND hwnd) {
  if (!hwnd) return;
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  // The limit of 64 steps ends the walk even if the owner links formed a ring.
  for (int depth = 0; window && window->owner && depth < 64; ++depth) {
    internal::WindowObject* owner = internal::FindWindowLocked(window->owner);
    if (!owner) break;
    // The whole chain gets the same window: if A owns B and B owns C, activating C records C in
    // both B and A.
    owner->last_active_popup = hwnd;
    window = owner;
  }
}

// The low word carries the activation state and the high word is 1 for a minimized window.
WPARAM ActivateParam(WORD state, HWND hwnd) { return MAKEWPARAM(state, static_cast<WORD>(IsIconic(hwnd) ? 1 : 0)); }

}  // namespace

HWND SetActiveWindow(HWND hwnd) {
  internal::ThreadQueue& queue = internal::CurrentQueue();
  const HWND target = hwnd ? OwnTopLevel(hwnd) : nullptr;
  // A null hwnd is a request to have no active window; a window that cannot be activated changes
  // nothing.
  if (hwnd && !target) return nullptr;
  // The stored window may have been destroyed since; it is then treated as none and gets no
  // messages.
  const HWND previous = queue.active && IsWindow(queue.active) ? queue.active : nullptr;
  if (target == previous) return previous;
  // Stored before any message goes out, so handlers that ask for the active window see the new
  // one, and a nested activation can be noticed below.
  queue.active = target;
  RememberActivePopup(target);
  if (previous) {
    SendMessage(previous, WM_NCACTIVATE, FALSE, 0);
    SendMessage(previous, WM_ACTIVATE, ActivateParam(WA_INACTIVE, previous), reinterpret_cast<LPARAM>(target));
  }
  // The old window's handler may have activated another one meanwhile.
  if (target && queue.active == target) {
    SendMessage(target, WM_NCACTIVATE, TRUE, 0);
    SendMessage(target, WM_ACTIVATE, ActivateParam(WA_ACTIVE, target), reinterpret_cast<LPARAM>(previous));
  }
  return previous;
}

HWND GetActiveWindow() {
  const HWND active = internal::CurrentQueue().active;
  return active && IsWindow(active) ? active : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (hwnd && !internal::IsLocalWindow(hwnd)) {
    const std::optional<LRESULT> done = internal::CallRemoteWindow(hwnd, internal::kCallSetForeground, 0);
    // No answer from the other side counts as failure.
    return done && *done ? TRUE : FALSE;
  }
  const HWND target = OwnTopLevel(hwnd);
  if (!target) return FALSE;
  BringWindowToTop(target);
  SetActiveWindow(target);
  return TRUE;
}

// Foreground is not tracked separately: the answer is the calling thread's own active window, or
// null.
HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND GetLastActivePopup(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (!internal::IsLocalWindow(hwnd)) {
    const std::optional<LRESULT> popup = internal::CallRemoteWindow(hwnd, internal::kCallLastActivePopup, 0);
    return popup ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*popup)) : nullptr;
  }
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  if (!window) return nullptr;
  const internal::WindowObject* popup = internal::FindWindowLocked(window->last_active_popup);
  // A pop-up that is gone, being destroyed or hidden no longer counts, and the window itself is
  // the answer.
  if (!popup || popup->destroying || !internal::IsVisibleLocked(*popup)) return hwnd;
  // Still owned from here (owners do not change, but be sure).
  for (const internal::WindowObject* up = popup; up && up->owner; up = internal::FindWindowLocked(up->owner)) {
    // The owner may be several levels up: with A owning B and B owning C, asking for A accepts C
    // on the second step.
    if (up->owner == hwnd) return popup->hwnd;
  }
  return hwnd;
}

bool winlayer::NeverActive(HWND hwnd) {
  return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) != 0;
}
