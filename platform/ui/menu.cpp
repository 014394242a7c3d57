// Menu objects and the calls that build, change and query them.
#include "platform/ui/menu.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/nonclient_painter.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/internal/menu_object.h"
#include "platform/win/kernel/handle_registry.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"
#include "platform/win/send.h"
#include "platform/win/string_compare.h"
#include "platform/win/user_defaults.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Menu handles start far from the other tables' numbers.
winlayer::HandleRegistry<Menu>& Menus() {
  static auto* menus = new winlayer::HandleRegistry<Menu>(0x70000000);  // lives until exit
  return *menus;
}

// The handle is a registry key, not a pointer, so a stale one can be looked up and found missing.
// The registry shares ownership of the object with whoever holds the result of MenuOf.
HMENU NewMenu(bool popup) {
  auto menu = std::make_shared<Menu>();
  menu->is_popup = popup;
  return reinterpret_cast<HMENU>(Menus().Insert(std::move(menu)));
}

// Searches depth first, but this whole level before any pop-up: an item 101 on the bar wins over
// an item 101 in a pop-up to its left. Pop-ups and separators do not match by id.
ItemRef FindByCommand(HMENU handle, UINT id, int depth) {
  std::shared_ptr<Menu> menu = MenuOf(handle);
  // The depth limit ends the recursion if a menu has been put inside itself.
  if (!menu || depth > 16) return {};
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == id)
      return ItemRef{menu, static_cast<int>(i)};
  }
  for (const MenuItem& item : menu->items) {
    if (item.flags & MF_POPUP) {
      if (ItemRef found = FindByCommand(item.popup, id, depth + 1); found.menu) return found;
    }
  }
  return {};
}

// Fills an item from the flags, id and text of AppendMenu and its kind.
MenuItem MakeItem(UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  MenuItem item;
  // MF_BYPOSITION only tells the caller's lookup how to read its position argument; it is not a
  // property of the item.
  item.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<HMENU>(id_or_popup);
    // A menu made by CreateMenu becomes a pop-up once it is attached to an item.
    if (std::shared_ptr<Menu> popup = MenuOf(item.popup)) popup->is_popup = true;
  } else {
    item.id = static_cast<UINT>(id_or_popup);
  }
  // For these kinds the text argument need not point to a string, so it must not be copied as one.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
  return item;
}

// Destroys the pop-ups first, because their handles are known only through this menu's items. The
// local shared pointer keeps the item list alive during the loop. A pop-up handle that is already
// gone is passed over, and the depth limit stops menus that contain themselves.
void DestroyTree(HMENU handle, int depth) {
  std::shared_ptr<Menu> menu = MenuOf(handle);
  if (!menu || depth > 16) return;
  for (const MenuItem& item : menu->items) {
    if (item.flags & MF_POPUP) DestroyTree(item.popup, depth + 1);
  }
  Menus().Erase(reinterpret_cast<std::uintptr_t>(handle));
}

// The map holds views, not copies, of the registered tables, so their rows must outlive the
// entries. The mutex guards every access to by_name.
struct Templates {
  std::mutex mutex;
  std::map<std::pair<HINSTANCE, ResourceName>, std::span<const MenuItemTemplate>> by_name;
};

Templates& AllTemplates() {
  static auto* templates = new Templates;  // lives until exit
  return *templates;
}

// Null and the program's own module handle become the same key, so a table registered with one is
// found with the other.
HINSTANCE Normalise(HINSTANCE module) { return module ? module : GetModuleHandle(nullptr); }

// Builds one level of a table into `menu`, from `at`; false when the table
// ends before the level does.
bool BuildLevel(HMENU menu, std::span<const MenuItemTemplate> items, std::size_t& at, int depth) {
  if (depth > 16) return false;
  while (at < items.size()) {
    // `at` is shared with the recursive calls: a nested level consumes its own rows, and this
    // level resumes behind them. In the table File, Open, separator, Exit (MF_END), Help (MF_END),
    // About (MF_END), File's level eats rows 1 to 3 and the top level goes on at row 4.
    const MenuItemTemplate row = items[at++];
    const bool last = row.flags & MF_END;
    // MF_END has the same value as MF_HILITE (0x0080), so it must be removed or the last item of
    // each level would be stored as highlighted.
    const UINT flags = row.flags & ~MF_END;
    if (flags & MF_POPUP) {
      const HMENU popup = NewMenu(true);
      if (!BuildLevel(popup, items, at, depth + 1)) {
        // This pop-up is not attached to `menu` yet, so the caller's cleanup of `menu` would not
        // reach it.
        DestroyTree(popup, 0);
        return false;
      }
      AppendMenu(menu, flags, reinterpret_cast<UINT_PTR>(popup), row.text);
    } else {
      AppendMenu(menu, flags, row.id, row.text);
    }
    // Tested after the pop-up's children are built, because a pop-up row marked MF_END is still
    // followed by its own items.
    if (last) return true;
  }
  return depth == 0;  // only the top level may end with the table
}

}  // namespace

std::shared_ptr<Menu> MenuOf(HMENU menu) { return Menus().Find(reinterpret_cast<std::uintptr_t>(menu)); }

// By position only this menu is looked at, and -1 turned into a UINT fails the bounds test. By
// command the item may sit in a nested pop-up, so callers must work on the returned `menu`, not on
// the one behind the handle.
ItemRef FindItem(HMENU handle, UINT id, UINT flags) {
  if (flags & MF_BYPOSITION) {
    std::shared_ptr<Menu> menu = MenuOf(handle);
    if (!menu || id >= menu->items.size()) return {};
    return ItemRef{menu, static_cast<int>(id)};
  }
  return FindByCommand(handle, id, 0);
}

// Without a tab, find gives npos and substr returns the whole text. "&Open...\tCtrl+O" gives
// "&Open..." here and "Ctrl+O" from ItemShortcut.
std::string ItemLabel(const MenuItem& item) { return item.text.substr(0, item.text.find('\t')); }

std::string ItemShortcut(const MenuItem& item) {
  const std::size_t tab = item.text.find('\t');
  return tab == std::string::npos ? std::string() : item.text.substr(tab + 1);
}

// Greyed and disabled items still count as selectable; only separators are passed over.
bool IsSelectable(const MenuItem& item) { return !(item.flags & MF_SEPARATOR); }

// Starts behind `start`, wraps round and tries `start` itself last, so repeated keys cycle through
// items sharing a mnemonic. With 3 items, start 2 tries 0, 1, 2, and start -1 tries 0 first. An
// empty menu skips the loop, and with it the division by a zero count.
int MnemonicItem(const Menu& menu, char character, int start) {
  const int count = static_cast<int>(menu.items.size());
  for (int k = 1; k <= count; ++k) {
    const int i = ((start + k) % count + count) % count;
    const std::string label = ItemLabel(menu.items[static_cast<std::size_t>(i)]);
    for (std::size_t c = 0; c + 1 < label.size(); ++c) {
      if (label[c] != '&') continue;
      // A doubled "&&" is a literal ampersand, so both characters are skipped: in "R&&D &x" the
      // mnemonic is x.
      if (label[c + 1] == '&') {
        ++c;
        continue;
      }
      // lstrcmpi compares strings, so each character gets a terminator; the comparison ignores
      // case.
      const char mark[2] = {label[c + 1], '\0'}, typed[2] = {character, '\0'};
      if (lstrcmpi(mark, typed) == 0) return i;
      // Only the first mnemonic of a label counts.
      break;
    }
  }
  return -1;
}

}  // namespace ui::internal

namespace internal = ui::internal;

namespace {

BOOL BadMenu() {
  SetLastError(ERROR_INVALID_MENU_HANDLE);
  return FALSE;
}

BOOL NoItem() {
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return FALSE;
}

}  // namespace

HMENU CreateMenu() { return internal::NewMenu(false); }

HMENU CreatePopupMenu() { return internal::NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!internal::MenuOf(menu)) return BadMenu();
  internal::DestroyTree(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return internal::MenuOf(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  std::shared_ptr<internal::Menu> object = internal::MenuOf(menu);
  if (!object) return BadMenu();
  object->items.push_back(internal::MakeItem(flags, id_or_popup, text));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  std::shared_ptr<internal::Menu> object = internal::MenuOf(menu);
  if (!object) return BadMenu();
  // Inserting before an item that is not there (or position -1) appends.
  internal::ItemRef before = internal::FindItem(menu, position, flags);
  if (!before.menu) {
    object->items.push_back(internal::MakeItem(flags, id_or_popup, text));
    return TRUE;
  }
  // When found by command, the neighbour may be in a nested pop-up, and the new item goes into
  // that pop-up.
  before.menu->items.insert(before.menu->items.begin() + before.position, internal::MakeItem(flags, id_or_popup, text));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  if (!internal::MenuOf(menu)) return BadMenu();
  internal::ItemRef found = internal::FindItem(menu, position, flags);
  if (!found.menu) return NoItem();
  internal::MenuItem& item = *found.item();
  // A pop-up replaced by something else goes with it.
  if ((item.flags & MF_POPUP) && !((flags & MF_POPUP) && reinterpret_cast<HMENU>(id_or_popup) == item.popup)) {
    // Must happen before the item is overwritten, since its handle to the old pop-up is then lost.
    // Passing the same pop-up again keeps it.
    internal::DestroyTree(item.popup, 0);
  }
  // The item is replaced as a whole: a check mark or grey state not repeated in `flags` is
  // dropped.
  item = internal::MakeItem(flags, id_or_popup, text);
  return TRUE;
}

namespace {

BOOL Take(HMENU menu, UINT position, UINT flags, bool destroy_popup) {
  if (!internal::MenuOf(menu)) return BadMenu();
  internal::ItemRef found = internal::FindItem(menu, position, flags);
  if (!found.menu) return NoItem();
  // Copied because erasing invalidates the reference, while the pop-up handle is still needed
  // afterwards.
  const internal::MenuItem item = *found.item();
  found.menu->items.erase(found.menu->items.begin() + found.position);
  if (destroy_popup && (item.flags & MF_POPUP)) internal::DestroyTree(item.popup, 0);
  return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, true); }

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, false); }

int GetMenuItemCount(HMENU menu) {
  std::shared_ptr<internal::Menu> object = internal::MenuOf(menu);
  if (!object) {
    // Called only to set the last error; its FALSE would look like an empty menu, so -1 is
    // returned instead.
    BadMenu();
    return -1;
  }
  return static_cast<int>(object->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  internal::ItemRef found = internal::FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (!found.menu || (found.item()->flags & MF_POPUP)) return 0xFFFFFFFF;
  return found.item()->id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  internal::ItemRef found = internal::FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (!found.menu || !(found.item()->flags & MF_POPUP)) return nullptr;
  return found.item()->popup;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  internal::ItemRef found = internal::FindItem(menu, id, flags);
  if (!found.menu) return 0xFFFFFFFF;
  const internal::MenuItem& item = *found.item();
  UINT state = item.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP | MF_HILITE | MF_MENUBREAK |
                             MF_MENUBARBREAK | MF_DEFAULT | MF_OWNERDRAW | MF_BITMAP);
  // A pop-up with 3 items and no other flags gives 0x0310. The max turns the -1 of a pop-up that
  // no longer exists into 0.
  if (item.flags & MF_POPUP) state |= static_cast<UINT>(std::max(GetMenuItemCount(item.popup), 0) & 0xFF) << 8;
  return state;
}

int GetMenuString(HMENU menu, UINT id, LPSTR text, int max_count, UINT flags) {
  internal::ItemRef found = internal::FindItem(menu, id, flags);
  if (!found.menu) return 0;
  const std::string& whole = found.item()->text;
  // Without a buffer the full length is returned, so a caller can size one first.
  if (!text || max_count <= 0) return static_cast<int>(whole.size());
  // Leaves room for the terminator: "E&xit" with max_count 4 copies "E&x" and returns 3.
  const std::size_t count = std::min<std::size_t>(whole.size(), static_cast<std::size_t>(max_count - 1));
  std::memcpy(text, whole.data(), count);
  text[count] = '\0';
  return static_cast<int>(count);
}

// `check` carries both the new state and the MF_BYCOMMAND or MF_BYPOSITION choice for the lookup.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  internal::ItemRef found = internal::FindItem(menu, id, check);
  if (!found.menu) return 0xFFFFFFFF;
  internal::MenuItem& item = *found.item();
  const DWORD previous = item.flags & MF_CHECKED;
  item.flags = (item.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  internal::ItemRef found = internal::FindItem(menu, id, enable);
  // An enabled item gives 0, so callers must compare with -1 to detect a missing one.
  if (!found.menu) return -1;
  internal::MenuItem& item = *found.item();
  const UINT previous = item.flags & (MF_GRAYED | MF_DISABLED);
  item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool found_any = false;
  for (UINT id = first; id <= last; ++id) {
    internal::ItemRef found = internal::FindItem(menu, id, flags);
    // Gaps in the range are allowed; the call fails only if none of the ids exists.
    if (!found.menu) continue;
    found_any = true;
    internal::MenuItem& item = *found.item();
    item.flags = id == check ? (item.flags | MF_CHECKED) : (item.flags & ~MF_CHECKED);
  }
  return found_any ? TRUE : FALSE;
}

// Succeeds without painting when the window has no menu or is hidden.
BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The bar lies in the frame: paint the frame again now.
  if (GetMenu(hwnd) && IsWindowVisible(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  return TRUE;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  std::span<const ui::MenuItemTemplate> items;
  {
    internal::Templates& templates = internal::AllTemplates();
    std::lock_guard lock(templates.mutex);
    auto it = templates.by_name.find({internal::Normalise(instance), ui::ResourceName::Of(name)});
    if (it == templates.by_name.end()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    // Only the view is copied under the lock; the menu is built after its release, which relies on
    // the table itself staying alive.
    items = it->second;
  }
  return ui::MenuFromTemplate(items);
}

namespace ui {

void RegisterMenuTemplate(HINSTANCE module, LPCSTR name, std::span<const MenuItemTemplate> items) {
  internal::Templates& templates = internal::AllTemplates();
  std::lock_guard lock(templates.mutex);
  // Registering a name again replaces its table. Menus already loaded keep their items, as they
  // hold their own copies.
  templates.by_name[{internal::Normalise(module), ResourceName::Of(name)}] = items;
}

HMENU MenuFromTemplate(std::span<const MenuItemTemplate> items) {
  const HMENU menu = internal::NewMenu(false);
  std::size_t at = 0;
  // A table that ends inside a pop-up fails here, for example a lone MF_POPUP row with nothing
  // after it, and the part already built is destroyed. An empty table gives an empty menu bar.
  if (!internal::BuildLevel(menu, items, at, 0)) {
    internal::DestroyTree(menu, 0);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return menu;
}

}  // namespace ui
