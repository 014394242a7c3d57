/*
 * Keeps one bounding rectangle per window for the area that needs painting, and turns it into
 * WM_PAINT. Invalidating grows the rectangle and registers the window with its thread's queue;
 * validating shrinks or clears it, and clearing removes the window from the queue again.
 * TakePaintMessage produces the message from that list without changing it, so the region itself
 * decides whether another follows. The functions ending in Locked expect the caller to hold the
 * User() mutex, which guards this state. Each change also advances update_generation, by which
 * DeliverPaint tells whether the window procedure touched the region.
 */
#include "platform/win/paint.h"

#include <algorithm>

#include "platform/win/kernel/clock.h"
#include "platform/win/internal/dispatch.h"
#include "platform/win/internal/paint_state.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/window.h"
#include "platform/win/window_styles.h"

namespace winlayer::internal {
namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not meet give an inverted result, so callers must test it with IsEmpty before
// use.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// The result may cover ground that neither input does. Both inputs should be non-empty: a zero
// rectangle would stretch the box to the origin.
RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The flag, the rectangle and the queue's entry are reset together; a window left in the queue's
// list would be looked at for nothing on each search for a paint message.
void ClearUpdateLocked(WindowObject& window) {
  if (!window.invalid) return;
  window.invalid = false;
  window.erase = false;
  window.update = RECT{};
  window.update_generation++;
  window.queue->RemovePaintWindow(window.hwnd);
}

// The bounding box less `area`: it shrinks only when `area` covers a whole
// band of it (a bounding box cannot hold a hole).
void SubtractUpdateLocked(WindowObject& window, const RECT& area) {
  if (!window.invalid) return;
  RECT& u = window.update;
  const bool covers_x = area.left <= u.left && area.right >= u.right;
  const bool covers_y = area.top <= u.top && area.bottom >= u.bottom;
  if (covers_x && covers_y) {
    ClearUpdateLocked(window);
    return;
  }
  // At most one of covers_x and covers_y holds here. From an update of 0, 0, 100, 100, validating
  // 0, 0, 100, 30 moves the top to 30, but validating 0, 40, 100, 60 leaves the box whole, since
  // the band lies in its middle.
  if (covers_x && area.top <= u.top && area.bottom > u.top) u.top = area.bottom;
  if (covers_x && area.bottom >= u.bottom && area.top < u.bottom) u.bottom = area.top;
  if (covers_y && area.left <= u.left && area.right > u.left) u.left = area.right;
  if (covers_y && area.right >= u.right && area.left < u.right) u.right = area.left;
  // Advances even when the box kept its size, so DeliverPaint sees a partial validation as a
  // change and leaves the rest of the region pending.
  window.update_generation++;
  if (IsEmpty(u)) ClearUpdateLocked(window);
}

}  // namespace

// Drops whatever falls outside the client area, and the whole request when the window is not
// visible. The old rectangle is merged only while invalid is set, because a cleared one is all
// zeros and would pull the union to the origin.
void AddUpdateLocked(WindowObject& window, const RECT& area, Erase erase) {
  const RECT clipped = Intersect(area, ClientRectLocked(window));
  if (IsEmpty(clipped) || !IsVisibleLocked(window)) return;
  window.update = window.invalid ? Union(window.update, clipped) : clipped;
  window.invalid = true;
  // Once asked for, erasing stays due until the region is cleared, even if later calls pass
  // Erase::kNo.
  window.erase = window.erase || erase == Erase::kYes;
  window.update_generation++;
  window.queue->AddPaintWindow(window.hwnd);
}

// The origin is always 0, 0, and a frame larger than the window gives zero rather than a negative
// size: a width of 10 with 6 on each side becomes 0, not -2. The empty answer for a minimized
// window also makes AddUpdateLocked ignore it.
RECT ClientRectLocked(const WindowObject& window) {
  if (window.style & WS_MINIMIZE) return RECT{};
  const LONG width = (window.rect.right - window.rect.left) - window.frame.left - window.frame.right;
  const LONG height = (window.rect.bottom - window.rect.top) - window.frame.top - window.frame.bottom;
  return RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

void InvalidateClientLocked(WindowObject& window, Erase erase) {
  AddUpdateLocked(window, ClientRectLocked(window), erase);
}

void ValidateTreeLocked(WindowObject& window) {
  ClearUpdateLocked(window);
  for (HWND child : window.children) {
    if (WindowObject* c = FindWindowLocked(child)) ValidateTreeLocked(*c);
  }
}

void InvalidateTreeLocked(WindowObject& window) {
  InvalidateClientLocked(window, Erase::kYes);
  for (HWND child : window.children) {
    if (WindowObject* c = FindWindowLocked(child)) InvalidateTreeLocked(*c);
  }
}

namespace {

// `area` in the client coordinates of `window`.
void InvalidateAreaTreeLocked(WindowObject& window, const RECT& area, HWND skip) {
  AddUpdateLocked(window, area, Erase::kYes);
  for (HWND child : window.children) {
    if (child == skip) continue;
    WindowObject* c = FindWindowLocked(child);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    // A child's rectangle is relative to its parent's client area, so its own client origin adds
    // its frame. With the child's left at 20 and a frame of 2, an area starting at 50 starts at 28
    // for the child.
    const LONG dx = c->rect.left + c->frame.left, dy = c->rect.top + c->frame.top;
    InvalidateAreaTreeLocked(*c, RECT{area.left - dx, area.top - dy, area.right - dx, area.bottom - dy}, nullptr);
  }
}

}  // namespace

// Here `area` is in the parent's client coordinates. The window must still carry WS_VISIBLE when
// this is called, or nothing is repainted; it is itself skipped, so only the parent and the
// siblings are marked.
void InvalidateUncoveredLocked(const WindowObject& window, const RECT& area) {
  if (!(window.style & WS_CHILD) || !(window.style & WS_VISIBLE) || !window.parent) return;
  if (WindowObject* parent = FindWindowLocked(window.parent)) InvalidateAreaTreeLocked(*parent, area, window.hwnd);
}

// The filter and the list are checked first, to avoid the lock when no paint can result. Each
// listed window is then checked again under it, as it may have been hidden since it was added. The
// region is left alone, so the same window is found again until something clears it.
bool TakePaintMessage(ThreadQueue& queue, MSG& msg, const MessageFilter& filter) {
  if (!filter.MatchesNumber(WM_PAINT) || !queue.HasPaintWindows()) return false;
  std::lock_guard lock(User().mutex);
  for (HWND hwnd : queue.PaintWindows()) {
    const WindowObject* window = FindWindowLocked(hwnd);
    if (!window || !window->invalid || !IsVisibleLocked(*window) || !filter.MatchesWindow(hwnd)) continue;
    msg = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return true;
  }
  return false;
}

bool HasPaintMessage(ThreadQueue& queue) {
  MSG ignored;
  return TakePaintMessage(queue, ignored, MessageFilter{});
}

// The lock is released during the call because the procedure may itself invalidate or validate,
// which takes it. If the count is unchanged afterwards, say 5 before and after, the procedure
// ignored the region, and it is cleared to keep WM_PAINT from repeating endlessly. If the
// procedure invalidated again, the count has moved and the new region survives. The window is
// looked up anew since the procedure may have destroyed it.
LRESULT DeliverPaint(HWND hwnd, MessageEvent event) {
  std::uint32_t before;
  {
    std::lock_guard lock(User().mutex);
    WindowObject* window = FindWindowLocked(hwnd);
    if (!window) return 0;
    before = window->update_generation;
  }
  const LRESULT result = CallProcedure(hwnd, WM_PAINT, 0, 0, event);
  std::lock_guard lock(User().mutex);
  WindowObject* window = FindWindowLocked(hwnd);
  if (window && window->invalid && window->update_generation == before) ClearUpdateLocked(*window);
  return result;
}

}  // namespace winlayer::internal

namespace internal = winlayer::internal;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  const internal::Erase how = erase ? internal::Erase::kYes : internal::Erase::kNo;
  std::lock_guard lock(internal::User().mutex);
  // Only the top-level windows themselves are marked; their children are not visited.
  if (!hwnd) {
    for (HWND top : internal::User().top_level) {
      if (internal::WindowObject* window = internal::FindWindowLocked(top)) {
        internal::InvalidateClientLocked(*window, how);
      }
    }
    return TRUE;
  }
  internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (rect) {
    internal::AddUpdateLocked(*window, *rect, how);
  } else {
    internal::InvalidateClientLocked(*window, how);
  }
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  internal::LockedWindow window(hwnd);
  if (!window) return FALSE;
  if (rect) {
    internal::SubtractUpdateLocked(*window, *rect);
  } else {
    internal::ClearUpdateLocked(*window);
  }
  return TRUE;
}

// State is copied under the lock and painting happens outside it. The child list is a copy because
// a procedure may create or destroy windows, hence the IsWindow test before each recursion. The
// parent is painted before its children, and children are visited even when the parent had nothing
// to paint.
BOOL UpdateWindow(HWND hwnd) {
  bool invalid;
  std::vector<HWND> children;
  {
    internal::LockedWindow window(hwnd);
    if (!window) return FALSE;
    invalid = window->invalid && internal::IsVisibleLocked(*window);
    children = window->children;
  }
  if (invalid) internal::DeliverPaint(hwnd, winlayer::MessageEvent::kSent);
  for (HWND child : children) {
    if (IsWindow(child)) UpdateWindow(child);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  (void)erase;  // erasing belongs to the drawing layer's BeginPaint
  internal::LockedWindow window(hwnd);
  if (!window) return FALSE;
  // Reports the region without clearing it, unlike TakeUpdateRegion.
  if (rect) *rect = window->invalid ? window->update : RECT{};
  return window->invalid ? TRUE : FALSE;
}

namespace winlayer {

std::optional<UpdateRegion> TakeUpdateRegion(HWND hwnd) {
  std::lock_guard lock(internal::User().mutex);
  internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  if (!window || !window->invalid) return std::nullopt;
  // Copied before clearing, which resets both fields. Whatever is invalidated after this starts a
  // fresh region and gets its own WM_PAINT.
  const UpdateRegion region{window->update, window->erase};
  internal::ClearUpdateLocked(*window);
  return region;
}

}  // namespace winlayer
