/*
 * Answers which top-level window a window belongs to, which window may hold the keyboard and which
 * ones are visible, asking the window layer afresh each time and keeping no state.
 */
#include "platform/present/internal/window_tree.h"

#include "platform/win/activation.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"
#include "platform/win/window_styles.h"

namespace present::internal {
namespace {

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

HWND KeyboardHolderFor(HWND hwnd) {
  // A disabled window, such as the owner of a modal dialog, passes the keyboard to its last active
  // pop-up, which must itself be enabled.
  if (hwnd && !IsWindowEnabled(hwnd)) hwnd = GetLastActivePopup(hwnd);
  return hwnd && IsWindowEnabled(hwnd) && !winlayer::NeverActive(hwnd) ? hwnd : nullptr;
}

std::vector<HWND> VisibleTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM list) {
        if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace present::internal
