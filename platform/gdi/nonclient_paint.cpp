// The frame of a window, drawn in the classic Windows look with the fixed
// frame metrics: borders, caption with title, caption boxes, menu-bar
// background and scroll bars. Plain and small: shapes are filled rectangles,
// lines and triangles in the system colours.
#include "platform/gdi/internal/nonclient_paint.h"
#include "platform/gdi/internal/window_surfaces.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/internal/rect_list.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/nonclient_painter.h"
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

// Skipping empty rectangles lets callers pass layout parts the window does not have. The system
// colour brushes are shared and must not be deleted.
void Fill(HDC dc, const RECT& r, int colour) {
  if (!Empty(r)) FillRect(dc, &r, GetSysColorBrush(colour));
}

// Takes the rectangle by value because DrawEdge wants a pointer it may write through.
void RaisedEdge(HDC dc, RECT r) { DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT); }

void SunkenEdge(HDC dc, RECT r) { DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT); }

// The area between `outer` and `inner`.
void FillBetween(HDC dc, const RECT& outer, const RECT& inner, int colour) {
  // The top and bottom strips take the full width and the side strips just the height between
  // them, so the corners are painted once. With outer 0 to 100 and inner 4 to 96, the side strips
  // run from 4 to 96.
  Fill(dc, RECT{outer.left, outer.top, outer.right, inner.top}, colour);
  Fill(dc, RECT{outer.left, inner.bottom, outer.right, outer.bottom}, colour);
  Fill(dc, RECT{outer.left, inner.top, inner.left, inner.bottom}, colour);
  Fill(dc, RECT{inner.right, inner.top, outer.right, inner.bottom}, colour);
}

void Button(HDC dc, const RECT& r) {
  Fill(dc, r, COLOR_BTNFACE);
  RaisedEdge(dc, r);
}

// Uses the pen selected in the DC. LineTo leaves out the end pixel, so callers pass an end one
// step beyond the last pixel they want.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void ArrowButton(HDC dc, RECT r, UINT arrow) { DrawFrameControl(dc, &r, DFC_SCROLL, arrow); }

void PaintScrollBar(HDC dc, const RECT& r, bool vertical) {
  if (Empty(r)) return;
  Fill(dc, r, COLOR_SCROLLBAR);
  if (vertical) {
    // The arrow buttons are squares as long as the bar is thick: a bar 16 wide and 100 high has
    // them at 0 to 16 and 84 to 100.
    const LONG side = r.right - r.left;
    ArrowButton(dc, RECT{r.left, r.top, r.right, r.top + side}, DFCS_SCROLLUP);
    ArrowButton(dc, RECT{r.left, r.bottom - side, r.right, r.bottom}, DFCS_SCROLLDOWN);
  } else {
    const LONG side = r.bottom - r.top;
    ArrowButton(dc, RECT{r.left, r.top, r.left + side, r.bottom}, DFCS_SCROLLLEFT);
    ArrowButton(dc, RECT{r.right - side, r.top, r.right, r.bottom}, DFCS_SCROLLRIGHT);
  }
}

void PaintCaptionBoxes(HDC dc, HWND hwnd, const winlayer::NonClientLayout& layout) {
  if (!Empty(layout.close_box)) {
    const RECT& r = layout.close_box;
    Button(dc, r);
    // A class without a close command shows its close box greyed.
    const bool greyed = winlayer::CannotClose(hwnd);
    // Without a grey pen the cross is drawn with the black pen that PaintNonClient selected.
    HPEN grey = greyed ? CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT)) : nullptr;
    HGDIOBJ old = grey ? SelectObject(dc, grey) : nullptr;
    // For a box of 16 by 14 at the origin the cross spans columns 4 to 10 in its first pass and
    // rows 3 to 10; the lines aim at b + 1 so that row 10 is still drawn.
    const int l = r.left + 4, t = r.top + 3, ri = r.right - 5, b = r.bottom - 4;
    for (int d = 0; d < 2; ++d) {  // two pixels thick
      Line(dc, l + d, t, ri + d, b + 1);
      Line(dc, ri + d - 1, t, l + d - 1, b + 1);
    }
    // The inner call puts the old pen back and returns the grey one, which has to be out of the DC
    // before it is deleted.
    if (grey) DeleteObject(SelectObject(dc, old));
  }
  // A box the style lacks, drawn beside its partner, is greyed.
  const LONG style = GetWindowLong(hwnd, GWL_STYLE);
  if (!Empty(layout.maximize_box)) {
    const RECT& r = layout.maximize_box;
    Button(dc, r);
    const int ink = (style & WS_MAXIMIZEBOX) ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    if (IsZoomed(hwnd)) {
      // A maximised window shows two overlapping frames. The back one is drawn first, and filling
      // the front one with the button face hides the part it covers.
      const RECT back{r.left + 5, r.top + 2, r.right - 3, r.bottom - 6};
      const RECT front{r.left + 3, r.top + 5, r.right - 5, r.bottom - 3};
      FrameRect(dc, &back, GetSysColorBrush(ink));
      Fill(dc, RECT{back.left, back.top + 1, back.right, back.top + 2}, ink);
      Fill(dc, front, COLOR_BTNFACE);
      FrameRect(dc, &front, GetSysColorBrush(ink));
      Fill(dc, RECT{front.left, front.top + 1, front.right, front.top + 2}, ink);
    } else {
      const RECT frame{r.left + 3, r.top + 2, r.right - 4, r.bottom - 3};
      FrameRect(dc, &frame, GetSysColorBrush(ink));
      // Together with the frame's own top line this makes a title strip two pixels thick.
      Fill(dc, RECT{frame.left, frame.top + 1, frame.right, frame.top + 2}, ink);
    }
  }
  if (!Empty(layout.minimize_box)) {
    const RECT& r = layout.minimize_box;
    Button(dc, r);
    Fill(dc, RECT{r.left + 4, r.bottom - 6, r.right - 5, r.bottom - 4},
         (style & WS_MINIMIZEBOX) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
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
  // Created on first use and then shared by later captions, so callers select it out again but
  // must not delete it.
  static const HFONT font =
      CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  return font;
}

void PaintCaption(HDC dc, HWND hwnd, const winlayer::NonClientLayout& layout) {
  // Without a caption the boxes are skipped too, as they are painted from here.
  if (Empty(layout.caption)) return;
  const bool inactive = IsCaptionInactive(hwnd);
  Fill(dc, layout.caption, inactive ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION);
  char buffer[512];
  const int length = InternalGetWindowText(hwnd, buffer, sizeof buffer);
  if (length > 0) {
    const std::string title(buffer, static_cast<std::size_t>(length));
    RECT text = layout.caption;
    text.left = (Empty(layout.system_menu) ? layout.caption.left : layout.system_menu.right) + 3;
    // The minimise box is preferred over the close box as the right limit of the title. With
    // neither, the title may run to the end of the caption.
    const RECT& first_box = !Empty(layout.minimize_box) ? layout.minimize_box : layout.close_box;
    if (!Empty(first_box)) text.right = first_box.left - 3;
    HGDIOBJ old_font = SelectObject(dc, CaptionFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(inactive ? COLOR_INACTIVECAPTIONTEXT : COLOR_CAPTIONTEXT));
    // DT_NOPREFIX draws an ampersand in the title as it is instead of underlining the next
    // character.
    DrawTextA(dc, title.data(), static_cast<int>(title.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old_font);
  }
  // Stands outside the title test, so a window without a title still gets its boxes.
  PaintCaptionBoxes(dc, hwnd, layout);
}

void PaintBorders(HDC dc, HWND hwnd, const winlayer::NonClientLayout& layout) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  // layout.border counts the frame and the sunken edges together, so the edges are taken off to
  // get the frame: a border of 6 with WS_EX_CLIENTEDGE leaves 4.
  const LONG edge = ((ex_style & WS_EX_CLIENTEDGE) ? 2 : 0) + ((ex_style & WS_EX_STATICEDGE) ? 1 : 0);
  const LONG frame = layout.border - edge;
  const RECT inner = Inset(layout.window, frame);
  if (frame == 1) {
    FillBetween(dc, layout.window, inner, COLOR_WINDOWFRAME);
  } else if (frame > 1) {
    FillBetween(dc, layout.window, inner, (style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_BTNFACE);
    // Has to follow the fill, which would otherwise paint over the edge.
    RaisedEdge(dc, layout.window);
  }
  if (edge == 0) return;
  // The client edge lies around the client area and its scroll bars, below
  // the caption and menu bar.
  RECT around = inner;
  if (!Empty(layout.caption)) around.top = layout.caption.bottom;
  // Tested after the caption so that the menu bar's bottom wins when the window has both.
  if (!Empty(layout.menu_bar)) around.top = layout.menu_bar.bottom;
  if (ex_style & WS_EX_CLIENTEDGE) {
    SunkenEdge(dc, around);
    // The sunken edge takes two pixels, so a static edge on the same window is drawn just inside
    // it.
    around = Inset(around, 2);
  }
  if (ex_style & WS_EX_STATICEDGE) DrawEdge(dc, &around, BDR_SUNKENOUTER, BF_RECT);
}

// The optional extra painter, shared by all windows; null means there is none.
std::atomic<NonClientPainter> ui_painter{nullptr};

}  // namespace

// Paints the frame parts from the window's layout, or nothing when no layout is available. The
// client area is cut out of the DC's clip first, and that exclusion is not undone here.
void PaintNonClient(HWND hwnd, HDC dc) {
  winlayer::NonClientLayout layout;
  if (!winlayer::LayOutNonClient(hwnd, layout)) return;
  // Whatever is drawn here stays off the client area.
  ExcludeClipRect(dc, layout.client.left, layout.client.top, layout.client.right, layout.client.bottom);
  // The cross in the close box relies on this pen. Both old objects are selected back at the end,
  // so the caller's DC keeps its own pen and brush.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
  PaintBorders(dc, hwnd, layout);
  PaintCaption(dc, hwnd, layout);
  Fill(dc, layout.menu_bar, COLOR_MENU);
  PaintScrollBar(dc, layout.vertical_scroll, true);
  PaintScrollBar(dc, layout.horizontal_scroll, false);
  Fill(dc, layout.size_box, COLOR_BTNFACE);
  // Runs last, so it can draw over the standard parts while the pen and brush chosen above are
  // still selected. Loading the pointer once means that a change made meanwhile cannot turn it
  // null between the test and the call.
  if (const NonClientPainter painter = ui_painter.load(std::memory_order_acquire)) painter(hwnd, dc, layout);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

}  // namespace gdi::internal

namespace gdi {

// Replaces the previous painter; null removes it. The release store pairs with the acquire load in
// PaintNonClient, so data written before this call is visible to the painter there.
void SetNonClientPainter(NonClientPainter painter) { internal::ui_painter.store(painter, std::memory_order_release); }

}  // namespace gdi
