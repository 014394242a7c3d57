// The controls' part of Morvane's neighbours: the append-or-overwrite
// question that the configuration's frame-file check asks through
// morvane::MakeDialog. The validators' texts go into the program's string
// table with its own (ValidatorStrings, validators.h).
//
//   morvane::Neighbours neighbours;
//   neighbours.make_dialog = morvane::controls::TAppendOverDialogMaker(std::move(settingsDialogs));
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::controls {

// A dialog maker that builds the real append-or-overwrite question (a
// TAppendOverDialog with the Append choice, captioned with the request's file
// name, owned by its parent) for kAppendOverDialogResource and hands every
// other request to `others` (empty: the unavailable dialog). Registers the
// file-exists dialogs' templates.
DialogMaker TAppendOverDialogMaker(DialogMaker others = {});

}  // namespace morvane::controls
