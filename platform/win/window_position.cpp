/*
 * Computes window geometry and applies changes to it. Rectangles are stored relative to the
 * parent's client area, so screen positions are found by adding up client origins along the parent
 * chain. SetWindowPos edits style bits, frame and sibling order under the user lock, then releases
 * it and leaves the rectangle to PlaceWindow. PlaceWindow compares the state before and after its
 * write, tells the observers and then sends WM_MOVE and WM_SIZE. Functions ending in Locked expect
 * the caller to hold the user lock, while PlaceWindow takes it itself.
 */
#include "platform/win/window_position.h"

#include <algorithm>

#include "platform/win/internal/frame_metrics.h"
#include "platform/win/internal/geometry.h"
#include "platform/win/internal/observers.h"
#include "platform/win/internal/paint_state.h"
#include "platform/win/internal/remote_windows.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/window.h"

namespace winlayer::internal {

// CW_USEDEFAULT in x decides both coordinates, and in width both sizes: x = CW_USEDEFAULT with y =
// 50 gives (0, 0), not (0, 50). Only a window that is neither child nor popup gets the default
// size; the others start at 0. Negative sizes are clamped to 0, so the rectangle is never
// inverted.
RECT InitialRect(DWORD style, int x, int y, int width, int height) {
  const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  if (x == CW_USEDEFAULT) x = y = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT) {
    width = overlapped ? kDefaultWidth : 0;
    height = overlapped ? kDefaultHeight : 0;
  }
  if (height == CW_USEDEFAULT) height = overlapped ? kDefaultHeight : 0;
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// WS_MINIMIZE wins if both state bits are set.
WPARAM SizeTypeLocked(const WindowObject& window) {
  if (window.style & WS_MINIMIZE) return SIZE_MINIMIZED;
  if (window.style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

LPARAM ClientSizeParamLocked(const WindowObject& window) {
  const RECT client = ClientRectLocked(window);
  return MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom));
}

// Relative to the parent's client area for a child, as WM_MOVE reports it. Each coordinate is cut
// to 16 bits, so -8 travels as 0xFFF8 and the receiver has to sign-extend it.
LPARAM ClientOriginParamLocked(const WindowObject& window) {
  return MAKELPARAM(static_cast<WORD>(window.rect.left + window.frame.left),
                    static_cast<WORD>(window.rect.top + window.frame.top));
}

// Recurses up to the top-level window. With a parent at (100, 50) whose frame takes 4 on the left
// and 24 on top, the parent's client origin is (104, 74); a frameless child at (10, 20) then
// yields (114, 94).
POINT ClientOriginOnScreenLocked(const WindowObject& window) {
  POINT origin{window.rect.left + window.frame.left, window.rect.top + window.frame.top};
  if (window.parent) {
    if (const WindowObject* parent = FindWindowLocked(window.parent)) {
      const POINT base = ClientOriginOnScreenLocked(*parent);
      origin.x += base.x;
      origin.y += base.y;
    }
  }
  return origin;
}

// Call without the user lock, since observers and the window procedure run from here. `state_bits`
// replaces both WS_MINIMIZE and WS_MAXIMIZE and may hold no other bits, because it is ORed into
// the style unmasked.
void PlaceWindow(HWND hwnd, const RECT& rect, DWORD state_bits, Redraw redraw) {
  LPARAM old_origin, new_origin, old_size, new_size;
  WPARAM old_type, new_type;
  RECT old_rect;
  {
    std::lock_guard lock(User().mutex);
    WindowObject* window = FindWindowLocked(hwnd);
    if (!window) return;
    // The old values must be taken before the rectangle and style are overwritten; the decisions
    // below rest on comparing the two sets.
    old_rect = window->rect;
    old_origin = ClientOriginParamLocked(*window);
    old_size = ClientSizeParamLocked(*window);
    old_type = SizeTypeLocked(*window);
    window->rect = rect;
    window->style = (window->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state_bits;
    new_origin = ClientOriginParamLocked(*window);
    new_size = ClientSizeParamLocked(*window);
    new_type = SizeTypeLocked(*window);
    if (redraw == Redraw::kYes && !EqualRect(&rect, &old_rect)) {
      // The old rectangle is passed in because window->rect already holds the new one.
      InvalidateUncoveredLocked(*window, old_rect);
      // A child's pixels live in its top-level window's surface: at a new
      // place it paints itself anew.
      if (new_size != old_size || new_origin != old_origin) InvalidateTreeLocked(*window);
    }
  }
  // Moving and sizing are judged separately, and one change can be both: pulling the left edge
  // from 100 to 90 with the right edge at 300 moves the corner and widens the window from 200 to
  // 210.
  if (rect.left != old_rect.left || rect.top != old_rect.top) NotifyWindowChange(hwnd, WindowChange::kMoved);
  if (rect.right - rect.left != old_rect.right - old_rect.left ||
      rect.bottom - rect.top != old_rect.bottom - old_rect.top) {
    NotifyWindowChange(hwnd, WindowChange::kSized);
  }
  if (new_origin != old_origin) SendMessage(hwnd, WM_MOVE, 0, new_origin);
  // A change of state alone is enough for WM_SIZE, even when the client size stays the same.
  if (new_size != old_size || new_type != old_type) SendMessage(hwnd, WM_SIZE, new_type, new_size);
}

}  // namespace winlayer::internal

namespace internal = winlayer::internal;

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  internal::LockedWindow window(hwnd);
  if (!window) return FALSE;
  // Stays (0, 0) for a top-level window, whose rectangle is already in screen coordinates.
  POINT base{0, 0};
  if (window->parent) {
    if (const internal::WindowObject* parent = internal::FindWindowLocked(window->parent)) {
      base = internal::ClientOriginOnScreenLocked(*parent);
    }
  }
  *rect = RECT{window->rect.left + base.x, window->rect.top + base.y, window->rect.right + base.x,
               window->rect.bottom + base.y};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  internal::LockedWindow window(hwnd);
  if (!window) return FALSE;
  *rect = internal::ClientRectLocked(*window);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  RECT rect;
  DWORD state_bits;
  bool shown = false, hidden = false;
  {
    internal::LockedWindow window(hwnd);
    if (!window) return FALSE;
    rect = window->rect;
    // Carried through unchanged, or PlaceWindow would clear the minimised or maximised state.
    state_bits = window->style & (WS_MINIMIZE | WS_MAXIMIZE);
    // The move comes first because the size is measured from the new corner. Moving (10, 10, 110,
    // 60) to (30, 40) gives (30, 40, 130, 90); a cx of 200 then sets right to 230.
    if (!(flags & SWP_NOMOVE)) {
      rect = RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
      rect.right = rect.left + std::max(cx, 0);
      rect.bottom = rect.top + std::max(cy, 0);
    }
    if (flags & SWP_FRAMECHANGED) {
      const bool child = window->style & WS_CHILD;
      // Must be stored before PlaceWindow runs, which derives the client origin and size from the
      // frame. A child is given no menu bar.
      window->frame = internal::FrameInsets(window->style, window->ex_style, !child && window->menu,
                                            internal::ScrollBars::kCounted);
    }
    if (!(flags & SWP_NOZORDER)) {
      std::vector<HWND>& siblings = internal::SiblingsLocked(*window);
      // The front of the list is the top of the z-order. Removing the window first keeps it from
      // being listed twice or found as its own `insert_after`: in {A, B, C}, putting A after C
      // goes through {B, C} to {B, C, A}. An `insert_after` that is not a sibling leaves the
      // position at the front.
      std::erase(siblings, hwnd);
      auto position = siblings.begin();
      if (insert_after == HWND_BOTTOM) {
        position = siblings.end();
      } else if (insert_after != HWND_TOP && insert_after != HWND_TOPMOST && insert_after != HWND_NOTOPMOST) {
        auto after = std::find(siblings.begin(), siblings.end(), insert_after);
        if (after != siblings.end()) position = after + 1;
      }
      siblings.insert(position, hwnd);
      if (insert_after == HWND_TOPMOST) window->ex_style |= WS_EX_TOPMOST;
      if (insert_after == HWND_NOTOPMOST) window->ex_style &= ~WS_EX_TOPMOST;
    }
    if ((flags & SWP_SHOWWINDOW) && !(window->style & WS_VISIBLE)) {
      window->style |= WS_VISIBLE;
      internal::InvalidateTreeLocked(*window);
      shown = true;
    }
    if ((flags & SWP_HIDEWINDOW) && (window->style & WS_VISIBLE)) {
      internal::InvalidateUncoveredLocked(*window, window->rect);
      internal::ValidateTreeLocked(*window);
      window->style &= ~WS_VISIBLE;
      hidden = true;
    }
  }
  // The lock is released by now, so observers may call back into the layer.
  if (flags & SWP_FRAMECHANGED) internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kStyle);
  if (shown) internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kShown);
  if (hidden) internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kHidden);
  internal::PlaceWindow(hwnd, rect, state_bits,
                        (flags & SWP_NOREDRAW) ? internal::Redraw::kNo : internal::Redraw::kYes);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, HWND_TOP, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  // A window that is not local is raised through a remote call; no answer counts as failure.
  if (hwnd && !internal::IsLocalWindow(hwnd)) {
    const std::optional<LRESULT> done = internal::CallRemoteWindow(hwnd, internal::kCallBringToTop, 0);
    return done && *done ? TRUE : FALSE;
  }
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  internal::LockedWindow window(hwnd);
  if (!window) return FALSE;
  const POINT origin = internal::ClientOriginOnScreenLocked(*window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  internal::LockedWindow window(hwnd);
  if (!window) return FALSE;
  const POINT origin = internal::ClientOriginOnScreenLocked(*window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

// Grows outwards from the client rectangle, so left and top may become negative: {0, 0, 200, 100}
// with insets 4, 24, 4, 4 becomes {-4, -24, 204, 104}. The window width to ask for is right -
// left, here 208.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  const RECT insets = internal::FrameInsets(style, ex_style, menu, internal::ScrollBars::kNotCounted);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
