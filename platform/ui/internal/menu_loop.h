// The menu loop: what runs while a menu bar or a pop-up menu is open.
#pragma once

#include "platform/win/message.h"

namespace ui::internal {

// SC_MOUSEMENU and SC_KEYMENU of a top-level window with a menu bar.
void MouseMenu(HWND owner, POINT screen);
void KeyMenu(HWND owner, char mnemonic);

// The highlighted item of `owner`'s menu bar while its menu is open, else -1.
int HighlightedBarItem(HWND owner);

void RegisterPopupMenuClass();

}  // namespace ui::internal
