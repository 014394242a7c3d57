// The M2 dialogs' part of Morvane's neighbours: the M2 settings dialog that
// the configuration's M2 options command asks for through morvane::MakeDialog.
//
//   neighbours.make_dialog = morvane::m2_dialogs::TM2DialogMaker(
//       morvane::controls::TAppendOverDialogMaker(std::move(settingsDialogs)));
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::m2_dialogs {

// A dialog maker that builds M2Dialog for kM2DialogResource and hands every
// other request to `others` (empty: the unavailable dialog). Registers the M2
// dialogs' templates.
DialogMaker TM2DialogMaker(DialogMaker others = {});

}  // namespace morvane::m2_dialogs
