// Running a modal dialog from a template under a resource name of the
// system's own (the common dialogs), so its handler can tell which it is.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win/window_styles.h"

namespace ui::internal {

// The style of the system's own modal dialogs: a fixed frame with a caption
// and close box, centred on the owner.
inline constexpr DWORD kSystemDialogStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

INT_PTR RunDialogTemplate(const DialogTemplate& dialog, HWND owner, DLGPROC procedure, LPARAM param,
                          const ResourceName& name);

}  // namespace ui::internal
