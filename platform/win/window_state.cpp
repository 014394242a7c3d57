/*
 * Shows, hides, minimises, maximises, restores and enables windows, and answers queries about
 * those states. ShowWindow maps its command to a placement, computes the target rectangle and
 * state bits under the user lock, and hands them to PlaceWindow once the lock is released.
 * Visibility is changed before that, as a step of its own. Messages and observer calls are made
 * with the lock released, so the window is looked up again afterwards instead of keeping a pointer
 * to it. Several calls pass windows that are not local on to a remote call.
 */
#include "platform/win/window_state.h"

#include "platform/win/internal/frame_metrics.h"
#include "platform/win/internal/geometry.h"
#include "platform/win/internal/observers.h"
#include "platform/win/internal/paint_state.h"
#include "platform/win/internal/remote_windows.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/send.h"
#include "platform/win/window.h"

namespace internal = winlayer::internal;

namespace {

// kKeep leaves rectangle and state alone, for commands such as SW_SHOW that only change
// visibility.
enum class Placement { kKeep, kNormal, kMinimized, kMaximized };

Placement PlacementOf(int command) {
  switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      return Placement::kNormal;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      return Placement::kMinimized;
    case SW_SHOWMAXIMIZED:
      return Placement::kMaximized;
    default:
      return Placement::kKeep;
  }
}

// With the user lock held: the rectangle and state bits for a placement, and
// the normal rectangle saved on the way out of the normal state.
void ComputePlacement(internal::WindowObject& window, Placement placement, RECT& rect, DWORD& state_bits) {
  const DWORD state = window.style & (WS_MINIMIZE | WS_MAXIMIZE);
  rect = window.rect;
  state_bits = state;
  if (placement == Placement::kKeep) return;
  // Saved only when leaving the normal state. Saving again on the way from maximised to minimised
  // would replace the rectangle to restore with the maximised one.
  if (state == 0 && placement != Placement::kNormal) window.normal_rect = window.rect;
  switch (placement) {
    case Placement::kNormal:
      if (state == 0) return;
      // Restoring a window that was maximised before it was minimised
      // maximises it again, as Windows does.
      if ((state & WS_MINIMIZE) && window.restore_maximized) {
        // Leaves the switch to reach the maximising code below it.
        placement = Placement::kMaximized;
        break;
      }
      rect = window.normal_rect;
      state_bits = 0;
      return;
    case Placement::kMinimized: {
      window.restore_maximized = (state & WS_MAXIMIZE) != 0;
      // A caption between two borders.
      const LONG height = internal::kCaptionHeight + window.frame.left + window.frame.right;
      // The minimised window sits at the corner of the normal rectangle, even when it was
      // maximised before: a normal rectangle of (100, 80, 500, 380) puts it at (100, 80).
      const POINT origin{window.normal_rect.left, window.normal_rect.top};
      rect = RECT{origin.x, origin.y, origin.x + internal::kIconicWidth, origin.y + height};
      state_bits = WS_MINIMIZE;
      return;
    }
    default:
      break;
  }
  // Maximised: the client area fills the parent's client area (the screen for
  // a top-level window), the frame lying outside it.
  RECT area{0, 0, internal::kScreenWidth, internal::kScreenHeight};
  if (window.parent) {
    if (const internal::WindowObject* parent = internal::FindWindowLocked(window.parent)) {
      area = internal::ClientRectLocked(*parent);
    }
  }
  // With a parent client area of 800 by 600 and a frame of 4, 24, 4, 4 this gives (-4, -24, 804,
  // 604), which leaves a client area of exactly 800 by 600.
  rect = RECT{area.left - window.frame.left, area.top - window.frame.top, area.right + window.frame.right,
              area.bottom + window.frame.bottom};
  state_bits = WS_MAXIMIZE;
}

}  // namespace

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
  if (hwnd && !internal::IsLocalWindow(hwnd)) {
    const std::optional<LRESULT> was = internal::CallRemoteWindow(hwnd, internal::kCallShowWindow, command);
    if (!was) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return was && *was ? TRUE : FALSE;
  }
  bool was_visible;
  {
    internal::LockedWindow window(hwnd);
    if (!window) return FALSE;
    was_visible = (window->style & WS_VISIBLE) != 0;
  }
  if (command == SW_HIDE) {
    if (!was_visible) return FALSE;
    // Sent while the window still has WS_VISIBLE. Its procedure may destroy the window, hence the
    // fresh lookup below.
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    {
      std::lock_guard lock(internal::User().mutex);
      if (internal::WindowObject* window = internal::FindWindowLocked(hwnd)) {
        // The uncovered area is invalidated while the window still counts as visible; then its own
        // tree is validated, and only then is the bit cleared.
        internal::InvalidateUncoveredLocked(*window, window->rect);
        internal::ValidateTreeLocked(*window);
        window->style &= ~WS_VISIBLE;
      }
    }
    internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kHidden);
    return TRUE;
  }
  if (!was_visible) {
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    {
      std::lock_guard lock(internal::User().mutex);
      if (internal::WindowObject* window = internal::FindWindowLocked(hwnd)) {
        window->style |= WS_VISIBLE;
        internal::InvalidateTreeLocked(*window);
      }
    }
    internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kShown);
  }
  RECT rect;
  DWORD state_bits;
  {
    std::lock_guard lock(internal::User().mutex);
    internal::WindowObject* window = internal::FindWindowLocked(hwnd);
    if (!window) return was_visible;
    // Updates only the saved restore data in the window; the rectangle and style are written by
    // PlaceWindow. For kKeep the current values come back, so PlaceWindow normally finds nothing
    // to report.
    ComputePlacement(*window, PlacementOf(command), rect, state_bits);
  }
  internal::PlaceWindow(hwnd, rect, state_bits, internal::Redraw::kYes);
  return was_visible ? TRUE : FALSE;
}

namespace {

// Reads one style bit; false for an unknown window.
bool HasStyle(HWND hwnd, DWORD bit) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  return window && (window->style & bit);
}

}  // namespace

BOOL IsWindowVisible(HWND hwnd) {
  if (hwnd && !internal::IsLocalWindow(hwnd)) {
    const std::optional<LRESULT> visible = internal::CallRemoteWindow(hwnd, internal::kCallIsVisible, 0);
    return visible && *visible ? TRUE : FALSE;
  }
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  return window && internal::IsVisibleLocked(*window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  if (hwnd && !internal::IsLocalWindow(hwnd)) {
    const std::optional<LRESULT> iconic = internal::CallRemoteWindow(hwnd, internal::kCallIsIconic, 0);
    return iconic && *iconic ? TRUE : FALSE;
  }
  return HasStyle(hwnd, WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) { return HasStyle(hwnd, WS_MAXIMIZE) ? TRUE : FALSE; }

// The IsWindow test is needed because HasStyle answers false for an unknown window, which would
// otherwise read as enabled.
BOOL IsWindowEnabled(HWND hwnd) { return IsWindow(hwnd) && !HasStyle(hwnd, WS_DISABLED) ? TRUE : FALSE; }

// Returns whether the window was disabled before the call; FALSE therefore also stands for an
// unknown window.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled;
  {
    internal::LockedWindow window(hwnd);
    if (!window) return FALSE;
    was_disabled = (window->style & WS_DISABLED) != 0;
    // True when the window is already in the wanted state: enabling an enabled window compares
    // false with false and returns without sending WM_ENABLE.
    if (was_disabled == !enable) return was_disabled;
    if (enable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
    }
  }
  if (!enable) {
    // A disabled window cannot keep the focus.
    const HWND focus = GetFocus();
    // The focus is also taken from a descendant, which would otherwise keep receiving keys inside
    // a disabled window. This happens after the lock is released and before WM_ENABLE is sent.
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}
