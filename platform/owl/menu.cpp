/*
 * Wraps menu handles with a flag that says whether the destructor must destroy them, and applies
 * command states to single items. The enablers address their item by position and compare before
 * they write. Changes of text or enabled state set one flag shared by all enablers, which a caller
 * collects through TakeBarChanged to decide on a redraw.
 */
#include "platform/owl/menu.h"

#include <algorithm>
#include <utility>

TMenu::TMenu() : Handle(CreateMenu()), ShouldDelete(true) {}

TMenu::TMenu(HMENU handle, TAutoDelete autoDelete) : Handle(handle), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(TModule& module, TResId resId) : Handle(module.LoadMenu(resId)), ShouldDelete(true) {}

TMenu::~TMenu() {
  if (ShouldDelete && Handle) DestroyMenu(Handle);
}

HMENU TMenu::Release() {
  // The handle stays usable through this object after the release; only the duty to destroy it
  // ends.
  ShouldDelete = false;
  return Handle;
}

std::string TMenu::GetMenuString(UINT item, UINT flags) const {
  char text[256] = "";
  const int length = ::GetMenuString(Handle, item, text, sizeof text, flags);
  // Text beyond 255 characters is cut, and a failed call gives an empty string.
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

bool TMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text) {
  return ::AppendMenu(Handle, flags, idOrPopup, text) != FALSE;
}

bool TMenu::InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup, const char* text) {
  return ::InsertMenu(Handle, item, flags, idOrPopup, text) != FALSE;
}

bool TMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, const char* text) {
  return ::ModifyMenu(Handle, item, flags, idOrPopup, text) != FALSE;
}

TPopupMenu::TPopupMenu() : TMenu(CreatePopupMenu(), AutoDelete) {}

// The base starts without ownership because a pop-up found in a bar belongs to that bar, which
// destroys it along with itself.
TPopupMenu::TPopupMenu(TModule& module, TResId resId) : TMenu(nullptr, NoAutoDelete) {
  bar_ = module.LoadMenu(resId);
  Handle = bar_ ? ::GetSubMenu(bar_, 0) : nullptr;
  // With no pop-up at position 0, the loaded menu itself serves as the pop-up, and this object
  // then owns it.
  if (bar_ && !Handle) {  // a resource that is one pop-up's items
    Handle = bar_;
    bar_ = nullptr;
    ShouldDelete = true;
  }
}

int TPopupMenu::TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND wnd, const RECT* rect) {
  return ::TrackPopupMenu(Handle, flags, x, y, reserved, wnd, rect);
}

TMenuDescr::TMenuDescr(TResId id, int fg, int eg, int cg, int og, int wg, int hg, TModule* module)
    : Id(id), Module(module), GroupCount{fg, eg, cg, og, wg, hg} {}

namespace {
bool bar_changed = false;
}  // namespace

TMenuItemEnabler::TMenuItemEnabler(HMENU menu, UINT id, HWND receiver, int position)
    : TCommandEnabler(id, receiver), menu_(menu), position_(position) {}

// Reading also clears the flag, so one batch of changes is reported once.
bool TMenuItemEnabler::TakeBarChanged() { return std::exchange(bar_changed, false); }

void TMenuItemEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  const UINT state = ::GetMenuState(menu_, static_cast<UINT>(position_), MF_BYPOSITION);
  const bool greyed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
  // Nothing is written when the item already has the wanted state, which spares a redraw. For
  // example, enabling a greyed item compares true with false and goes on; enabling it again
  // compares false with false and stops.
  if (greyed == !enable) return;
  ::EnableMenuItem(menu_, static_cast<UINT>(position_), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
  bar_changed = true;
}

void TMenuItemEnabler::SetText(LPCSTR text) {
  TCommandEnabler::SetText(text);
  char current[256] = "";
  ::GetMenuString(menu_, static_cast<UINT>(position_), current, sizeof current, MF_BYPOSITION);
  if (text && std::string(current) == text) return;
  // ModifyMenu replaces the item's state along with its text, so the greyed and checked bits are
  // read first and passed back in.
  const UINT state = ::GetMenuState(menu_, static_cast<UINT>(position_), MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED);
  ::ModifyMenu(menu_, static_cast<UINT>(position_), MF_BYPOSITION | MF_STRING | state, GetId(), text ? text : "");
  bar_changed = true;
}

// Any value other than Checked clears the mark. The shared flag is left alone, so a check mark
// alone asks for no bar redraw.
void TMenuItemEnabler::SetCheck(int check) {
  TCommandEnabler::SetCheck(check);
  ::CheckMenuItem(menu_, static_cast<UINT>(position_), MF_BYPOSITION | (check == Checked ? MF_CHECKED : MF_UNCHECKED));
}
