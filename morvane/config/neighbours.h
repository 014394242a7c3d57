// How the configuration object makes the objects it creates itself: the unit
// names and the frame-grabber driver access (both owned by it), and the
// settings dialogs that its menu commands run. The start-up code installs the
// real makers once those classes exist; tests install their own.
//
// Defaults: no units object and no driver access (the program then runs as
// without a driver); a dialog that does nothing, writes one line to stderr and
// answers IDCANCEL.
#pragma once

#include <functional>
#include <memory>

#include "morvane/config/config_services.h"
#include "platform/win/windef.h"

class TConfig;
class TWindow;

namespace morvane {

using UnitsMaker = std::function<std::unique_ptr<UnitsServices>(TConfig* config)>;
using VxDCallMaker = std::function<std::unique_ptr<VxDCallServices>(TConfig* config, HWND window)>;

// Each installs a maker for the whole process and returns the one it replaces;
// an empty maker restores the default.
UnitsMaker SetUnitsMaker(UnitsMaker maker);
VxDCallMaker SetVxDCallMaker(VxDCallMaker maker);

std::unique_ptr<UnitsServices> MakeUnits(TConfig* config);
std::unique_ptr<VxDCallServices> MakeVxDCall(TConfig* config, HWND window);

// A modal settings dialog: Execute runs it and returns the id of the button
// that ended it; it applies its results through the configuration's setters.
class ModalDialogServices {
 public:
  virtual ~ModalDialogServices() = default;
  virtual int Execute() = 0;
};

// The dialog resources of the menu commands.
inline constexpr int kCameraDialogResource = 12000;
inline constexpr int kCaptureDialogResource = 13000;
inline constexpr int kM2DialogResource = 17000;
// "File Exists - Append or Overwrite?", before a frame set is saved into an
// existing file: Execute answers 6 Append, 5 Overwrite, 7 No, or another value
// when the dialog was closed otherwise.
inline constexpr int kAppendOverDialogResource = 21600;
inline constexpr int kAppendAnswer = 6;
inline constexpr int kOverwriteAnswer = 5;
inline constexpr int kNoAnswer = 7;

// What a dialog is built with. `units` is set for the camera dialog only,
// `file_name` for the append-or-overwrite dialog only.
struct DialogRequest {
  int resource;
  TWindow* parent;
  TConfig* config;
  UnitsServices* units;
  const char* file_name = nullptr;
};

// A dialog maker returns null when the dialog cannot be allocated; it may also
// throw std::bad_alloc.
using DialogMaker = std::function<std::unique_ptr<ModalDialogServices>(const DialogRequest& request)>;

DialogMaker SetDialogMaker(DialogMaker maker);
std::unique_ptr<ModalDialogServices> MakeDialog(const DialogRequest& request);

}  // namespace morvane
