// The layer's parts of DefWindowProc (Alt and the menu bar, clicks on a
// window's own scroll bars) and of frame painting (the menu bar's items, the
// scroll bars' thumbs).
#include "platform/ui/internal/user_defaults.h"

#include "platform/gdi/shapes.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/internal/menu_loop.h"
#include "platform/ui/internal/menu_object.h"
#include "platform/ui/internal/menu_paint.h"
#include "platform/ui/internal/window_scroll_bars.h"
#include "platform/ui/icon.h"
#include "platform/ui/message_box.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/nonclient.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/user_defaults.h"
#include "platform/win/window.h"
#include "platform/win/window_styles.h"

namespace ui::internal {
namespace {

// Alt went down and nothing else happened before it came up: the menu bar.
thread_local bool alt_alone = false;

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

LRESULT UserDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) {
        alt_alone = true;
        return 0;
      }
      alt_alone = false;
      if (wParam == VK_F4) SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && alt_alone) {
        alt_alone = false;
        const HWND top = TopLevelOf(hwnd);
        if (GetMenu(top)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      alt_alone = false;
      if (wParam > ' ') SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
          KeyMenu(hwnd, static_cast<char>(lParam));
          return 0;
        case SC_MOUSEMENU:
          MouseMenu(hwnd, PointOf(lParam));
          return 0;
        case SC_VSCROLL:
          TrackWindowScrollBar(hwnd, SB_VERT, PointOf(lParam));
          return 0;
        case SC_HSCROLL:
          TrackWindowScrollBar(hwnd, SB_HORZ, PointOf(lParam));
          return 0;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void PaintNonClientState(HWND hwnd, HDC dc, const winlayer::NonClientLayout& layout) {
  if (!IsRectEmpty(&layout.menu_bar)) {
    if (std::shared_ptr<Menu> menu = MenuOf(GetMenu(hwnd))) {
      PaintMenuBar(dc, *menu, layout.menu_bar, HighlightedBarItem(hwnd));
    }
  }
  PaintWindowScrollBars(hwnd, dc, layout);
  // The window's own small icon, where the drawing layer put its plain box.
  if (const HICON icon = InternalGetWindowIcon(hwnd, ICON_SMALL); icon && !IsRectEmpty(&layout.system_menu)) {
    const RECT& r = layout.system_menu;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(dc, r.left + 1, r.top + 1, icon, r.right - r.left - 2, r.bottom - r.top - 2, 0, nullptr, DI_NORMAL);
  }
}

}  // namespace ui::internal
