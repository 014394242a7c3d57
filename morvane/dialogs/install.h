// The File menu's dialogs as Morvane's neighbours: the load and save, logging,
// image export and FROG dialogs that the MDI client's File commands ask for
// through morvane::MakeDialog.
//
//   neighbours.make_dialog = morvane::dialogs::TFileDialogsMaker(std::move(others));
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::dialogs {

// A dialog maker that builds LoggingDialog, ExportDialog, FROGDialog and
// LoadSaveDialog for their resources and hands every other request to
// `others` (empty: the unavailable dialog). Registers the templates; the
// logging list's texts (LoggingDialogStrings) belong in the program's string
// table.
DialogMaker TFileDialogsMaker(DialogMaker others = {});

}  // namespace morvane::dialogs
