/*
 * Lays out the items of a menu bar and of a pop-up menu, finds the item under a point, and paints
 * both. Hit testing and painting each compute the layout afresh from the Menu, so they agree as
 * long as they are given the same menu and bar. A layout holds one rectangle per item in item
 * order, so its index is also the index into menu.items and the number compared with the
 * highlighted argument. Measuring needs a temporary memory DC with the menu font selected, while
 * painting uses the caller's DC.
 */
#include "platform/ui/internal/menu_paint.h"

#include <algorithm>
#include <string>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/menu.h"
#include "platform/win/rect.h"

namespace ui::internal {
namespace {

constexpr int kBarPadding = 6;    // each side of a bar item's text
constexpr int kEdge = 3;          // a pop-up's raised edge
constexpr int kCheckColumn = 18;  // room for a check mark at the left
constexpr int kArrowColumn = 16;  // room for a pop-up's arrow at the right
constexpr int kShortcutGap = 24;  // between the label and the accelerator text
constexpr int kSeparatorHeight = 8;

int TextWidth(HDC dc, const std::string& text) { return MeasureControlText(dc, text, DT_SINGLELINE).cx; }

// A font cell 13 high gives rows of 19; one 10 high would give 16 and is raised to 17.
int ItemHeight() { return std::max<int>(FontCell(MenuFont()).cy + 6, 17); }

bool Disabled(const MenuItem& item) { return item.flags & (MF_GRAYED | MF_DISABLED); }

// An item's text in the menu's colours: highlighted, normal, or greyed
// (etched when not highlighted).
void ItemText(HDC dc, const std::string& text, RECT rect, UINT format, bool highlighted, bool disabled) {
  if (disabled && !highlighted) {
    DrawControlText(dc, text, rect, format, Enabled::kNo);
    return;
  }
  // Disabled text gets this far only when highlighted: it is drawn as enabled text, and the grey
  // chosen here is what marks it.
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  DrawControlText(dc, text, rect, format, Enabled::kYes);
}

}  // namespace

HFONT MenuFont() {
  // Created on the first call and shared by all later ones, so a caller must not delete it. The
  // negative height asks for a character height of 11, not a cell height.
  static const HFONT font =
      CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  return font;
}

std::vector<RECT> LayOutMenuBar(const Menu& menu, const RECT& bar) {
  std::vector<RECT> rects(menu.items.size());
  const HDC dc = CreateCompatibleDC(nullptr);
  {
    // The inner block ends the life of the Selected object before DeleteDC, so its destructor
    // still runs on a live DC.
    Selected font(dc, MenuFont());
    LONG x = bar.left;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
      const MenuItem& item = menu.items[i];
      const int width = TextWidth(dc, ItemLabel(item)) + 2 * kBarPadding;
      // Everything after the first item that does not fit stays empty too, even if narrower. In a
      // bar from 0 to 100 with widths 60, 50 and 30, the second would end at 110, so just the
      // first is shown.
      if (x + width > bar.right) break;  // no second row: what does not fit is not shown
      rects[i] = RECT{x, bar.top, x + width, bar.bottom};
      x += width;
    }
    // MF_RIGHTJUSTIFY pushes the item and those after it to the right edge.
    int last = -1;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // Finds the last item that got a place; -1 means none did, and the loop below then does
      // nothing.
      if (!IsRectEmpty(&rects[i])) last = static_cast<int>(i);
    }
    for (int i = 0; i <= last; ++i) {
      if (!(menu.items[static_cast<std::size_t>(i)].flags & MF_RIGHTJUSTIFY)) continue;
      // The block from item i to the last shown one moves as a whole. If the bar ends at 300 and
      // the last item at 180, each is shifted by 120. One flagged item is enough, since the items
      // after it have moved along with it.
      const LONG shift = bar.right - rects[static_cast<std::size_t>(last)].right;
      for (int j = i; j <= last; ++j) OffsetRect(&rects[static_cast<std::size_t>(j)], shift, 0);
      break;
    }
  }
  DeleteDC(dc);
  return rects;
}

int MenuBarItemAt(const Menu& menu, const RECT& bar, POINT point) {
  const std::vector<RECT> rects = LayOutMenuBar(menu, bar);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // An empty rectangle contains no point, so an item that did not fit cannot be hit. Right edges
    // are exclusive, so neighbours never both match.
    if (PtInRect(&rects[i], point)) return static_cast<int>(i);
  }
  return -1;
}

void PaintMenuBar(HDC dc, const Menu& menu, const RECT& bar, int highlighted) {
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  const std::vector<RECT> rects = LayOutMenuBar(menu, bar);
  Selected font(dc, MenuFont());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (IsRectEmpty(&rects[i])) continue;
    const MenuItem& item = menu.items[i];
    // An index outside the items, such as the -1 of MenuBarItemAt, lights nothing.
    const bool lit = static_cast<int>(i) == highlighted;
    if (lit) FillRect(dc, &rects[i], GetSysColorBrush(COLOR_HIGHLIGHT));
    ItemText(dc, ItemLabel(item), rects[i], DT_SINGLELINE | DT_VCENTER | DT_CENTER, lit, Disabled(item));
  }
}

SIZE PopupMenuSize(const Menu& menu) {
  const HDC dc = CreateCompatibleDC(nullptr);
  int labels = 0, shortcuts = 0, height = 0;
  {
    Selected font(dc, MenuFont());
    for (const MenuItem& item : menu.items) {
      if (item.flags & MF_SEPARATOR) {
        height += kSeparatorHeight;
        continue;
      }
      height += ItemHeight();
      labels = std::max(labels, TextWidth(dc, ItemLabel(item)));
      const std::string shortcut = ItemShortcut(item);
      if (!shortcut.empty()) shortcuts = std::max(shortcuts, TextWidth(dc, shortcut));
    }
  }
  DeleteDC(dc);
  // The accelerator column takes room only if some item has such text. Labels of 80 and shortcuts
  // of 40 give 18 + 80 + 24 + 40 + 16 = 178; without shortcuts it is 114.
  const int width = kCheckColumn + labels + (shortcuts ? kShortcutGap + shortcuts : 0) + kArrowColumn;
  // A menu without items still gets the height of one row.
  return SIZE{width + 2 * kEdge, std::max(height, ItemHeight()) + 2 * kEdge};
}

std::vector<RECT> LayOutPopupMenu(const Menu& menu) {
  const SIZE size = PopupMenuSize(menu);
  std::vector<RECT> rects;
  LONG y = kEdge;
  for (const MenuItem& item : menu.items) {
    // These heights must stay the same as those PopupMenuSize adds up, or the rows no longer fill
    // the window between its edges. With rows of 19, an item, a separator and an item lie at 3 to
    // 22, 22 to 30 and 30 to 49.
    const LONG height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : ItemHeight();
    rects.push_back(RECT{kEdge, y, size.cx - kEdge, y + height});
    y += height;
  }
  return rects;
}

int PopupItemAt(const Menu& menu, POINT client) {
  const std::vector<RECT> rects = LayOutPopupMenu(menu);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // Separators and disabled items are reported like the others; a point on the raised edge gives
    // -1.
    if (PtInRect(&rects[i], client)) return static_cast<int>(i);
  }
  return -1;
}

void PaintPopupMenu(HDC dc, const Menu& menu, int highlighted) {
  const SIZE size = PopupMenuSize(menu);
  RECT all{0, 0, size.cx, size.cy};
  // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill that follows does not
  // paint over it.
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  const std::vector<RECT> rects = LayOutPopupMenu(menu);
  Selected font(dc, MenuFont());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const MenuItem& item = menu.items[i];
    const RECT& r = rects[i];
    if (item.flags & MF_SEPARATOR) {
      // Centres a strip two pixels high in the row: a separator at 22 to 30 gets its line at 25 to
      // 27.
      RECT line{r.left + 1, r.top + kSeparatorHeight / 2 - 1, r.right - 1, r.top + kSeparatorHeight / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool lit = static_cast<int>(i) == highlighted;
    if (lit) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    const bool disabled = Disabled(item);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    if (item.flags & MF_CHECKED) {
      RECT mark{r.left, r.top, r.left + kCheckColumn, r.bottom};
      DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK);
    }
    if (item.flags & MF_POPUP) {
      RECT arrow{r.right - kArrowColumn, r.top, r.right, r.bottom};
      DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW);
    }
    // The label and its shortcut share this rectangle, one drawn from the left and one from the
    // right. The gap counted in PopupMenuSize keeps them apart.
    RECT label{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    ItemText(dc, ItemLabel(item), label, DT_SINGLELINE | DT_VCENTER | DT_LEFT, lit, disabled);
    const std::string shortcut = ItemShortcut(item);
    if (!shortcut.empty()) {
      // DT_NOPREFIX keeps an ampersand in the accelerator text as a character instead of an
      // underline mark.
      ItemText(dc, shortcut, label, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX, lit, disabled);
    }
  }
}

}  // namespace ui::internal
