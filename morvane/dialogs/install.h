// The File menu's dialogs as Morvane's neighbours: the logging dialog that
// the MDI client's "Loggi&ng..." command asks for through morvane::MakeDialog.
//
//   neighbours.make_dialog = morvane::dialogs::TFileDialogsMaker(std::move(others));
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::dialogs {

// A dialog maker that builds LoggingDialog for kLoggingDialogResource and
// hands every other request to `others` (empty: the unavailable dialog).
// Registers the template; the list texts (LoggingDialogStrings) belong in
// the program's string table.
DialogMaker TFileDialogsMaker(DialogMaker others = {});

}  // namespace morvane::dialogs
