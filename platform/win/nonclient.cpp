/*
 * Computes where a window's frame parts lie and names the part under a point. LayOutNonClient
 * reads the window's rectangle, frame and style while holding the User() mutex and writes plain
 * rectangles into the caller's layout. HitTestLayout then works on that copy alone, so it needs no
 * lock, but its answer is only as current as the layout. Parts the window lacks stay empty, and an
 * empty rectangle matches no point.
 */
#include "platform/win/nonclient.h"

#include "platform/win/internal/frame_metrics.h"
#include "platform/win/internal/paint_state.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/window_styles.h"

namespace winlayer {
namespace {

// The right and bottom edges are excluded, so boxes that touch never both claim a pixel.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// How far along an edge of a sizing frame a corner reaches.
constexpr LONG kCornerReach = 16;

}  // namespace

bool LayOutNonClient(HWND hwnd, NonClientLayout& layout) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  if (!window) return false;
  const DWORD style = window->style;
  const LONG width = window->rect.right - window->rect.left;
  const LONG height = window->rect.bottom - window->rect.top;
  const RECT& frame = window->frame;
  const RECT client_size = internal::ClientRectLocked(*window);

  // Zeroes every rectangle first, so a reused layout keeps no part from an earlier call.
  layout = NonClientLayout{};
  layout.window = RECT{0, 0, width, height};
  layout.border = frame.left;
  layout.sizing = (style & WS_THICKFRAME) && !(style & (WS_MAXIMIZE | WS_MINIMIZE));
  layout.client = RECT{frame.left, frame.top, frame.left + client_size.right, frame.top + client_size.bottom};
  // The caption and menu bar lie inside the window frame; a client edge lies
  // below them, around the client area.
  const DWORD ex_style = window->ex_style;
  // The border includes the client and static edges, but the caption lies outside them. With a
  // frame of 6 and a client edge, b is 4, so the caption starts at 4 while the client area starts
  // at 6.
  const LONG b = layout.border - ((ex_style & WS_EX_CLIENTEDGE) ? 2 : 0) - ((ex_style & WS_EX_STATICEDGE) ? 1 : 0);
  LONG top = b;
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so a plain bit test would also accept a
  // window with just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    const bool tool = ex_style & WS_EX_TOOLWINDOW;
    const LONG caption_height = tool ? internal::kToolCaptionHeight : internal::kCaptionHeight;
    layout.caption = RECT{b, b, width - b, b + caption_height};
    top += caption_height;
    // Boxes are squares two pixels inside the caption; the close box stands
    // apart, minimise and maximise side by side.
    const LONG box = caption_height - 4;
    const LONG y = layout.caption.top + 2;
    if (style & WS_SYSMENU) {
      layout.close_box = RECT{layout.caption.right - 2 - box, y, layout.caption.right - 2, y + box};
      if (!tool) {
        layout.system_menu = RECT{layout.caption.left + 2, y, layout.caption.left + 2 + box, y + box};
      }
      // Either style lays out both boxes, so a caller must check the style bit before acting on a
      // hit. With the caption's right edge at 200 and a box of 14, close spans 184 to 198,
      // maximize 168 to 182 and minimize 154 to 168.
      if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        layout.maximize_box = RECT{layout.close_box.left - 2 - box, y, layout.close_box.left - 2, y + box};
        layout.minimize_box = RECT{layout.maximize_box.left - box, y, layout.maximize_box.left, y + box};
      }
    }
  }
  if (window->menu && !(style & WS_CHILD)) layout.menu_bar = RECT{b, top, width - b, top + internal::kMenuHeight};
  const RECT& c = layout.client;
  const LONG bar = internal::kScrollBarSize;
  // A minimized window has an empty client rectangle, and bars placed beside it would land on the
  // caption or frame.
  if (!(style & WS_MINIMIZE)) {
    if (style & WS_VSCROLL) layout.vertical_scroll = RECT{c.right, c.top, c.right + bar, c.bottom};
    if (style & WS_HSCROLL) layout.horizontal_scroll = RECT{c.left, c.bottom, c.right, c.bottom + bar};
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
      layout.size_box = RECT{c.right, c.bottom, c.right + bar, c.bottom + bar};
    }
  }
  return true;
}

LRESULT HitTestLayout(const NonClientLayout& layout, POINT p) {
  if (!Inside(layout.window, p)) return HTNOWHERE;
  if (Inside(layout.client, p)) return HTCLIENT;
  if (Inside(layout.close_box, p)) return HTCLOSE;
  if (Inside(layout.maximize_box, p)) return HTMAXBUTTON;
  if (Inside(layout.minimize_box, p)) return HTMINBUTTON;
  if (Inside(layout.system_menu, p)) return HTSYSMENU;
  if (Inside(layout.caption, p)) return HTCAPTION;
  if (Inside(layout.menu_bar, p)) return HTMENU;
  if (Inside(layout.vertical_scroll, p)) return HTVSCROLL;
  if (Inside(layout.horizontal_scroll, p)) return HTHSCROLL;
  if (Inside(layout.size_box, p)) return layout.sizing ? HTBOTTOMRIGHT : HTGROWBOX;
  const LONG b = layout.border;
  // From here on no named part holds the point; only a sizing frame tells its edges apart.
  if (!layout.sizing || b == 0) return HTBORDER;
  const LONG w = layout.window.right, h = layout.window.bottom;
  const bool left = p.x < b, right = p.x >= w - b, top = p.y < b, bottom = p.y >= h - b;
  const bool near_left = p.x < kCornerReach, near_right = p.x >= w - kCornerReach;
  const bool near_top = p.y < kCornerReach, near_bottom = p.y >= h - kCornerReach;
  // Corners go before plain edges, because a corner point also satisfies an edge test. With b at
  // 4, the point (10, 2) is HTTOPLEFT, while (100, 2) in a window 300 wide falls through to HTTOP.
  if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
  if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
  if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
  if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTBORDER;
}

}  // namespace winlayer
