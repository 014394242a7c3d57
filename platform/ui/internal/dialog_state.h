// What the dialog manager keeps for each dialog window, by window.
#pragma once

#include <memory>

#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"

namespace ui::internal {

struct DialogState {
  HFONT font = nullptr;
  bool own_font = false;   // made for the dialog, deleted with it
  SIZE base_units{6, 13};  // average character width and height of the font
  HWND saved_focus = nullptr;
  int default_id = IDOK;
  bool has_default = false;  // a default button was named (template or DM_SETDEFID)
  bool modal = false;
  bool looping = false;  // its modal loop runs
  bool ended = false;
  INT_PTR result = 0;
};

// The state of a dialog window, or null.
std::shared_ptr<DialogState> DialogStateOf(HWND dialog);

// The base units of a font (the dialog units' measure).
SIZE BaseUnitsOf(HFONT font);

// Gives the focus to a control as the dialog manager does: an edit field's
// whole text is selected.
void SetDialogFocus(HWND dialog, HWND control);

}  // namespace ui::internal
