// Between a combo box and its drop-down list (a "ComboLBox" pop-up window,
// a list box that belongs to the combo): what the list tells the combo.
#pragma once

#include "platform/win/message.h"

namespace ui::internal {

inline constexpr LPCSTR kComboListClass = "ComboLBox";

// List to combo, sent: the user chose item wParam (a click on it).
inline constexpr UINT kComboListChose = WM_USER + 0x100;
// List to combo, sent: a click outside the list closes it unchosen.
inline constexpr UINT kComboListDismissed = WM_USER + 0x101;

}  // namespace ui::internal
