// Registering the layer's window classes and installing its hooks into the
// window core and the drawing layer.
#pragma once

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

}  // namespace ui::internal
