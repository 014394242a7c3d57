// The dialog manager's part in focus changes: when a control of a dialog
// gains the focus, a push button that has it wears the default ring, and
// otherwise the dialog's default button does.
#pragma once

#include "platform/win/kernel/windef.h"

namespace ui::internal {

void NoteDialogFocus(HWND control);

}  // namespace ui::internal
