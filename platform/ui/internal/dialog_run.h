// Running a modal dialog from a template under a resource name of the
// system's own (the common dialogs), so its handler can tell which it is.
#pragma once

#include "platform/ui/dialog.h"

namespace ui::internal {

INT_PTR RunDialogTemplate(const DialogTemplate& dialog, HWND owner, DLGPROC procedure, LPARAM param,
                          const ResourceName& name);

}  // namespace ui::internal
