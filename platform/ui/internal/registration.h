// Registering the layer's window classes and installing its hooks into the
// window core and the drawing layer.
#pragma once

#include "platform/ui/forward.h"

namespace ui::internal {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterUpDownClass();
void RegisterTrackBarClass();
void RegisterProgressClass();
void RegisterToolTipClass();
void RegisterDialogClass();

// Registers every class of the layer, once per process.
void RegisterAllClasses();

// The box MessageBox shows when a display is shown and no handler is
// installed. The layer's start-up file installs the real modal window; a
// shared library that keeps a private copy of the layers (a node library) has
// no start-up file, no window of its copy can reach a display, and its boxes
// stay headless.
using WindowedMessageBox = int (*)(const MessageBoxRequest& box);
void SetWindowedMessageBox(WindowedMessageBox box);

}  // namespace ui::internal
