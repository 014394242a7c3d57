// The styles Morvane's dialog templates give their dialogs and controls.
#pragma once

#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace morvane::dialog_styles {

inline constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Labels and group boxes leave out WS_TABSTOP, so Tab passes over them.
inline constexpr DWORD kLabel = SS_LEFT;
inline constexpr DWORD kNumber = ES_AUTOHSCROLL | ES_RIGHT | WS_BORDER | WS_TABSTOP;
inline constexpr DWORD kText = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// CBS_DROPDOWNLIST accepts only entries of the list; kEditableList also takes typed text, and its
// CBS_AUTOHSCROLL lets that run past the field's width.
inline constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD kEditableList = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
inline constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
// Meant for one button per dialog, the one Enter presses.
inline constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP;
inline constexpr DWORD kGroup = BS_GROUPBOX;

}  // namespace morvane::dialog_styles
