// Menus as objects behind their handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace ui::internal {

struct MenuItem {
  UINT flags = 0;  // MF_* kind and state bits
  UINT id = 0;
  std::string text;  // with "&" mnemonics and an accelerator text after "\t"
  HMENU popup = nullptr;
};

struct Menu {
  bool is_popup = false;
  std::vector<MenuItem> items;
};

// The menu behind a handle, or null.
std::shared_ptr<Menu> MenuOf(HMENU menu);

// The item that `id` and MF_BYCOMMAND / MF_BYPOSITION in `flags` name: its
// menu (a pop-up of `menu` for a command found there) and position.
struct ItemRef {
  std::shared_ptr<Menu> menu;
  int position = -1;
  MenuItem* item() const { return menu ? &menu->items[static_cast<std::size_t>(position)] : nullptr; }
};
ItemRef FindItem(HMENU menu, UINT id, UINT flags);

// The item's text before the tab, and the accelerator text after it.
std::string ItemLabel(const MenuItem& item);
std::string ItemShortcut(const MenuItem& item);
// Whether the item can be chosen.
bool IsSelectable(const MenuItem& item);
// The item whose label marks `character` as its mnemonic, from `start` + 1
// round; -1 when none.
int MnemonicItem(const Menu& menu, char character, int start);

}  // namespace ui::internal
