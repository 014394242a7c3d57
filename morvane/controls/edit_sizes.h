// The standard sizes of Morvane's number fields, measured once at start-up:
// the text extent of the widest integer ("-444444444") or double
// ("-4.444e+444") in the fields' bold "MS Sans Serif" of height -10, plus 16
// for the spin button, by 24 pixels high. The control bars and the status bar
// size their fields from them.
#pragma once

#include "platform/owl/geometry.h"

namespace morvane {

struct EditSizes {
  TSize IntEditSize;
  TSize DblEditSize;
};

EditSizes MeasureEditSizes();

}  // namespace morvane
