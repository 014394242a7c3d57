// Menus: menu bars in a frame's non-client area and pop-up menus, built by
// calls or loaded from tables (the form a resource script gives them), with
// check marks, greyed items, separators, accelerator texts after a tab and
// "&" mnemonics.
//
//   constexpr ui::MenuItemTemplate kMainMenu[] = {
//       {MF_POPUP, 0, "&File"},
//         {MF_STRING, 101, "&Open...\tCtrl+O"},
//         {MF_SEPARATOR, 0, nullptr},
//         {MF_STRING | MF_END, 102, "E&xit"},
//       {MF_POPUP | MF_END, 0, "&Help"},
//         {MF_STRING | MF_END, 103, "&About"},
//   };
//   ui::RegisterMenuTemplate(nullptr, 10000, kMainMenu);
//   SetMenu(frame, LoadMenu(nullptr, MAKEINTRESOURCE(10000)));
//
// A click on the bar, Alt (then the arrow keys, Enter, Escape) or Alt and a
// mnemonic open it; TrackPopupMenu opens a pop-up anywhere. While a menu is
// open it runs a loop of its own that keeps dispatching the thread's other
// messages. The owner gets WM_INITMENU when a bar menu opens, WM_INITMENUPOPUP
// before each pop-up shows (it may enable, check and rename items then), and
// the chosen item's id as a posted WM_COMMAND (low word the id, high word 0)
// after the menu has closed. Items are found by command (searching the
// pop-ups too) or by position, as each call's MF_BYCOMMAND / MF_BYPOSITION
// says. GetMenu and SetMenu are in platform/win/user_defaults.h.
#pragma once

#include <span>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/win/message.h"

// Item kinds and states.
inline constexpr UINT MF_INSERT = 0x0000;
inline constexpr UINT MF_CHANGE = 0x0080;
inline constexpr UINT MF_APPEND = 0x0100;
inline constexpr UINT MF_DELETE = 0x0200;
inline constexpr UINT MF_REMOVE = 0x1000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_USECHECKBITMAPS = 0x0200;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_UNHILITE = 0x0000;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
inline constexpr UINT MF_END = 0x0080;  // in templates: the last item of its level

// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// WM_MENUSELECT's "menu closed" form.
inline constexpr WORD MF_MENUCLOSED = 0xFFFF;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// `id_or_popup` is the item's id, or the pop-up menu with MF_POPUP. A popup
// put into a menu belongs to it from then on (destroyed with it).
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
// DeleteMenu destroys an item's pop-up; RemoveMenu keeps it for the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// -1 for a bad menu.
int GetMenuItemCount(HMENU menu);
// The id, 0xFFFFFFFF for a pop-up or no such item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// MF_* state bits (MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP,
// with a pop-up's item count in the high byte); 0xFFFFFFFF when not found.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// Copies the item's text (with its "&"s); returns its length.
int GetMenuString(HMENU menu, UINT id, LPSTR text, int max_count, UINT flags);
// Return the previous state (MF_CHECKED / MF_UNCHECKED; MF_ENABLED,
// MF_GRAYED, MF_DISABLED), or -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
// Checks `check` with a bullet and unchecks the others of first..last.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);

// Repaints the window's menu bar after its items changed.
BOOL DrawMenuBar(HWND hwnd);

// Opens `menu` at (x, y) on the screen for `owner` and runs it until an item
// is chosen or it is cancelled. Returns the chosen id with TPM_RETURNCMD (0
// when none); otherwise TRUE, and the choice comes as WM_COMMAND.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* unused);
// Closes the open menu of this thread, as Escape would all the way.
BOOL EndMenu();

// Where item `item` (a position) of `menu` is on the screen: an item of
// `hwnd`'s menu bar, or of a pop-up open now. FALSE when it is not shown.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);

HMENU LoadMenu(HINSTANCE instance, LPCSTR name);

namespace ui {

// One row of a menu table: an item, or with MF_POPUP a pop-up whose items
// follow it; MF_END marks the last row of its level.
struct MenuItemTemplate {
  UINT flags;
  UINT id;
  LPCSTR text;
};

// Registers the table as the module's menu `name` (MAKEINTRESOURCE(id) or a
// name); the table must live as long as the module.
void RegisterMenuTemplate(HINSTANCE module, LPCSTR name, std::span<const MenuItemTemplate> items);
inline void RegisterMenuTemplate(HINSTANCE module, WORD id, std::span<const MenuItemTemplate> items) {
  RegisterMenuTemplate(module, MAKEINTRESOURCE(id), items);
}

// A new menu bar built from a table (null when the table is malformed).
HMENU MenuFromTemplate(std::span<const MenuItemTemplate> items);

// Where the menu of this thread stands, for tests and screenshots.
struct OpenMenu {
  HWND owner = nullptr;      // null: no menu is open
  int bar_item = -1;         // the highlighted item of the owner's menu bar
  std::vector<HWND> popups;  // the open pop-up windows, outermost first
};
OpenMenu CurrentMenu();

}  // namespace ui
