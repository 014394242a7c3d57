// The camera dialogs' part of Morvane's neighbours: the camera and capture
// dialogs that the configuration's Options commands ask for through
// morvane::MakeDialog.
//
//   neighbours.make_dialog = morvane::camera_dialogs::TCameraDialogsMaker(
//       morvane::m2_dialogs::TM2DialogMaker(morvane::controls::TAppendOverDialogMaker()));
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::camera_dialogs {

// A dialog maker that builds CameraDialog for kCameraDialogResource (with the
// request's units) and CaptureDialog for kCaptureDialogResource, and hands
// every other request to `others` (empty: the unavailable dialog). Registers
// the dialogs' templates.
DialogMaker TCameraDialogsMaker(DialogMaker others = {});

}  // namespace morvane::camera_dialogs
