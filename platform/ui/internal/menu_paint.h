// Laying out and painting menus: the bar in a frame's non-client area and
// pop-up menus in their windows ("#32768"), in the classic flat look (the
// chosen item in the highlight colour).
#pragma once

#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/ui/internal/menu_object.h"

namespace ui::internal {

inline constexpr LPCSTR kPopupMenuClass = "#32768";

// The font of menus.
HFONT MenuFont();

// The items of a menu bar laid along `bar` (window coordinates); items that do
// not fit get empty rectangles.
std::vector<RECT> LayOutMenuBar(const Menu& menu, const RECT& bar);
// The item of the bar at a point (window coordinates), or -1.
int MenuBarItemAt(const Menu& menu, const RECT& bar, POINT point);
void PaintMenuBar(HDC dc, const Menu& menu, const RECT& bar, int highlighted);

// A pop-up's size, and its items' rectangles in its client area.
SIZE PopupMenuSize(const Menu& menu);
std::vector<RECT> LayOutPopupMenu(const Menu& menu);
int PopupItemAt(const Menu& menu, POINT client);
void PaintPopupMenu(HDC dc, const Menu& menu, int highlighted);

}  // namespace ui::internal
