// Registering the standard classes, and installing the layer's parts of the
// window core (the classes on first use, menus and window scroll bars in
// DefWindowProc) and of the drawing layer (the menu bar and scroll-bar state
// in frames), the real modal message box and the help display. Every program that links the
// layer gets them at start: the build keeps this file in every such program
// (see CMakeLists.txt). Shared libraries are left out: a node library keeps a
// private copy of the layers whose windows never reach a display, and its
// copy stays headless and small.
#include <mutex>

#include "platform/gdi/nonclient_painter.h"
#include "platform/ui/controls.h"
#include "platform/ui/help_popup.h"
#include "platform/ui/internal/menu_loop.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/internal/user_defaults.h"
#include "platform/ui/message_box.h"
#include "platform/win/shell.h"
#include "platform/win/user_defaults.h"

namespace ui::internal {

void RegisterAllClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterUpDownClass();
    RegisterTrackBarClass();
    RegisterProgressClass();
    RegisterToolTipClass();
    RegisterDialogClass();
    RegisterPopupMenuClass();
  });
}

}  // namespace ui::internal

void InitCommonControls() { ui::internal::RegisterAllClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  ui::internal::RegisterAllClasses();
  return TRUE;
}

// Named by the build as a symbol every program linking the layer needs, so
// this file, and with it the installation below, is always linked in.
extern "C" void BeamUiLayerAnchor() {}

namespace {

[[maybe_unused]] const bool installed_at_start = [] {
  winlayer::SetSystemClassProvider(&ui::internal::RegisterAllClasses);
  winlayer::SetUserDefaults(&ui::internal::UserDefaultProc);
  gdi::SetNonClientPainter(&ui::internal::PaintNonClientState);
  ui::internal::SetWindowedMessageBox(&ui::ModalMessageBox);
  winlayer::SetHelpDisplay(&ui::ShowHelpPopup, &ui::ShowHelpNotice);
  return true;
}();

}  // namespace
