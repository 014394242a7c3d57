#include "platform/present/internal/window_tree.h"

#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace present::internal {
namespace {

bool Holds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool IsChildWindow(HWND hwnd) { return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CHILD) != 0; }

}  // namespace

HWND TopLevelWindowOf(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  while (IsChildWindow(hwnd)) {
    const HWND parent = GetParent(hwnd);
    if (!parent) break;
    hwnd = parent;
  }
  return hwnd;
}

std::vector<HWND> VisibleTopLevelWindows(DWORD thread_id) {
  std::vector<HWND> windows;
  EnumThreadWindows(
      thread_id,
      [](HWND hwnd, LPARAM list) {
        if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND WindowAtPoint(HWND top, POINT screen) {
  HWND found = top;
  for (;;) {
    HWND deeper = nullptr;
    POINT client = screen;
    ScreenToClient(found, &client);
    RECT client_rect{};
    GetClientRect(found, &client_rect);
    if (!Holds(client_rect, client)) return found;  // children live in the client area
    for (HWND child = GetWindow(found, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT rect{};
      if (IsWindowVisible(child) && GetWindowRect(child, &rect) && Holds(rect, screen)) {
        deeper = child;
        break;
      }
    }
    if (!deeper) return found;
    found = deeper;
  }
}

bool IsSelfOrChild(HWND ancestor, HWND hwnd) { return hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd)); }

}  // namespace present::internal
