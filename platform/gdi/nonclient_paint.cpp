// The frame of a window, drawn in the classic Windows look with the fixed
// frame metrics: borders, caption with title, caption boxes, menu-bar
// background and scroll bars. Plain and small: shapes are filled rectangles,
// lines and triangles in the system colours.
#include "platform/gdi/internal/nonclient_paint.h"

#include <cstdint>
#include <string>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/internal/rect_list.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/nonclient.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace gdi::internal {
namespace {

bool Empty(const RECT& r) { return IsEmptyRect(r); }

RECT Inset(RECT r, LONG d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

void Fill(HDC dc, const RECT& r, int colour) {
  if (!Empty(r)) FillRect(dc, &r, GetSysColorBrush(colour));
}

// A one-pixel ring: `top_left` on the top and left edges, `bottom_right` on the
// others.
void Ring(HDC dc, const RECT& r, int top_left, int bottom_right) {
  if (Empty(r)) return;
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, top_left);
  Fill(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, top_left);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom - 1}, bottom_right);
}

void RaisedEdge(HDC dc, const RECT& r) {
  Ring(dc, r, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
  Ring(dc, Inset(r, 1), COLOR_3DLIGHT, COLOR_BTNSHADOW);
}

void SunkenEdge(HDC dc, const RECT& r) {
  Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  Ring(dc, Inset(r, 1), COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

// The area between `outer` and `inner`.
void FillBetween(HDC dc, const RECT& outer, const RECT& inner, int colour) {
  Fill(dc, RECT{outer.left, outer.top, outer.right, inner.top}, colour);
  Fill(dc, RECT{outer.left, inner.bottom, outer.right, outer.bottom}, colour);
  Fill(dc, RECT{outer.left, inner.top, inner.left, inner.bottom}, colour);
  Fill(dc, RECT{inner.right, inner.top, outer.right, inner.bottom}, colour);
}

void Button(HDC dc, const RECT& r) {
  Fill(dc, r, COLOR_BTNFACE);
  RaisedEdge(dc, r);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

enum class Arrow { kUp, kDown, kLeft, kRight };

void ArrowButton(HDC dc, const RECT& r, Arrow arrow) {
  Button(dc, r);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  POINT p[3];
  switch (arrow) {
    case Arrow::kUp:
      p[0] = {cx - 4, cy + 2}, p[1] = {cx + 4, cy + 2}, p[2] = {cx, cy - 2};
      break;
    case Arrow::kDown:
      p[0] = {cx - 4, cy - 2}, p[1] = {cx + 4, cy - 2}, p[2] = {cx, cy + 2};
      break;
    case Arrow::kLeft:
      p[0] = {cx + 2, cy - 4}, p[1] = {cx + 2, cy + 4}, p[2] = {cx - 2, cy};
      break;
    case Arrow::kRight:
      p[0] = {cx - 2, cy - 4}, p[1] = {cx - 2, cy + 4}, p[2] = {cx + 2, cy};
      break;
  }
  Polygon(dc, p, 3);
}

void PaintScrollBar(HDC dc, const RECT& r, bool vertical) {
  if (Empty(r)) return;
  Fill(dc, r, COLOR_SCROLLBAR);
  if (vertical) {
    const LONG side = r.right - r.left;
    ArrowButton(dc, RECT{r.left, r.top, r.right, r.top + side}, Arrow::kUp);
    ArrowButton(dc, RECT{r.left, r.bottom - side, r.right, r.bottom}, Arrow::kDown);
  } else {
    const LONG side = r.bottom - r.top;
    ArrowButton(dc, RECT{r.left, r.top, r.left + side, r.bottom}, Arrow::kLeft);
    ArrowButton(dc, RECT{r.right - side, r.top, r.right, r.bottom}, Arrow::kRight);
  }
}

void PaintCaptionBoxes(HDC dc, HWND hwnd, const winlayer::NonClientLayout& layout) {
  if (!Empty(layout.close_box)) {
    const RECT& r = layout.close_box;
    Button(dc, r);
    const int l = r.left + 4, t = r.top + 3, ri = r.right - 5, b = r.bottom - 4;
    for (int d = 0; d < 2; ++d) {  // two pixels thick
      Line(dc, l + d, t, ri + d, b + 1);
      Line(dc, ri + d - 1, t, l + d - 1, b + 1);
    }
  }
  if (!Empty(layout.maximize_box)) {
    const RECT& r = layout.maximize_box;
    Button(dc, r);
    if (IsZoomed(hwnd)) {
      const RECT back{r.left + 5, r.top + 2, r.right - 3, r.bottom - 6};
      const RECT front{r.left + 3, r.top + 5, r.right - 5, r.bottom - 3};
      FrameRect(dc, &back, GetSysColorBrush(COLOR_BTNTEXT));
      Fill(dc, RECT{back.left, back.top + 1, back.right, back.top + 2}, COLOR_BTNTEXT);
      Fill(dc, front, COLOR_BTNFACE);
      FrameRect(dc, &front, GetSysColorBrush(COLOR_BTNTEXT));
      Fill(dc, RECT{front.left, front.top + 1, front.right, front.top + 2}, COLOR_BTNTEXT);
    } else {
      const RECT frame{r.left + 3, r.top + 2, r.right - 4, r.bottom - 3};
      FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNTEXT));
      Fill(dc, RECT{frame.left, frame.top + 1, frame.right, frame.top + 2}, COLOR_BTNTEXT);
    }
  }
  if (!Empty(layout.minimize_box)) {
    const RECT& r = layout.minimize_box;
    Button(dc, r);
    Fill(dc, RECT{r.left + 4, r.bottom - 6, r.right - 5, r.bottom - 4}, COLOR_BTNTEXT);
  }
  if (!Empty(layout.system_menu)) {
    // A small window: white with a frame and a caption strip.
    const RECT r = Inset(layout.system_menu, 1);
    Fill(dc, r, COLOR_WINDOW);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    Fill(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.top + 4}, COLOR_ACTIVECAPTION);
  }
}

HFONT CaptionFont() {
  static const HFONT font =
      CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  return font;
}

void PaintCaption(HDC dc, HWND hwnd, const winlayer::NonClientLayout& layout) {
  if (Empty(layout.caption)) return;
  Fill(dc, layout.caption, COLOR_ACTIVECAPTION);
  char buffer[512];
  const int length = InternalGetWindowText(hwnd, buffer, sizeof buffer);
  if (length > 0) {
    const std::string title(buffer, static_cast<std::size_t>(length));
    RECT text = layout.caption;
    text.left = (Empty(layout.system_menu) ? layout.caption.left : layout.system_menu.right) + 3;
    const RECT& first_box = !Empty(layout.minimize_box) ? layout.minimize_box : layout.close_box;
    if (!Empty(first_box)) text.right = first_box.left - 3;
    HGDIOBJ old_font = SelectObject(dc, CaptionFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    DrawTextA(dc, title.data(), static_cast<int>(title.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old_font);
  }
  PaintCaptionBoxes(dc, hwnd, layout);
}

void PaintBorders(HDC dc, HWND hwnd, const winlayer::NonClientLayout& layout) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  const LONG edge = ((ex_style & WS_EX_CLIENTEDGE) ? 2 : 0) + ((ex_style & WS_EX_STATICEDGE) ? 1 : 0);
  const LONG frame = layout.border - edge;
  const RECT inner = Inset(layout.window, frame);
  if (frame == 1) {
    FillBetween(dc, layout.window, inner, COLOR_WINDOWFRAME);
  } else if (frame > 1) {
    FillBetween(dc, layout.window, inner, (style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_BTNFACE);
    RaisedEdge(dc, layout.window);
  }
  if (edge == 0) return;
  // The client edge lies around the client area and its scroll bars, below
  // the caption and menu bar.
  RECT around = inner;
  if (!Empty(layout.caption)) around.top = layout.caption.bottom;
  if (!Empty(layout.menu_bar)) around.top = layout.menu_bar.bottom;
  if (ex_style & WS_EX_CLIENTEDGE) {
    SunkenEdge(dc, around);
    around = Inset(around, 2);
  }
  if (ex_style & WS_EX_STATICEDGE) Ring(dc, around, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

}  // namespace

void PaintNonClient(HWND hwnd, HDC dc) {
  winlayer::NonClientLayout layout;
  if (!winlayer::LayOutNonClient(hwnd, layout)) return;
  // Whatever is drawn here stays off the client area.
  ExcludeClipRect(dc, layout.client.left, layout.client.top, layout.client.right, layout.client.bottom);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
  PaintBorders(dc, hwnd, layout);
  PaintCaption(dc, hwnd, layout);
  Fill(dc, layout.menu_bar, COLOR_MENU);
  PaintScrollBar(dc, layout.vertical_scroll, true);
  PaintScrollBar(dc, layout.horizontal_scroll, false);
  Fill(dc, layout.size_box, COLOR_BTNFACE);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

}  // namespace gdi::internal
