// The layer's help display, which the layer's start-up installs into the
// window layer's help calls (shell.h, SetHelpDisplay):
// - a text pop-up: a box of the tool tips' colours holding the text wrapped,
//   its top centre at a screen point and kept on the screen; it goes at the
//   next click or key, or when another window becomes active. One at a time:
//   a new pop-up replaces the one before.
// - the notice that a help call showed nothing: a message box "Help".
//
//   ui::ShowHelpPopup(nullptr, "The camera's exposure.", POINT{300, 200});
#pragma once

#include <string>

#include "platform/win/kernel/windef.h"

namespace ui {

// The pop-up's window class; its window text is the text shown.
inline constexpr char kHelpPopupClass[] = "HelpTextPopup";

// Shows `text` in a pop-up owned by `owner` (null: none); true when shown.
bool ShowHelpPopup(HWND owner, const std::string& text, POINT at);

// The notice in a message box over `owner`.
void ShowHelpNotice(HWND owner, const std::string& text);

}  // namespace ui
