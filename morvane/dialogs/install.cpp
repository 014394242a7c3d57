/*
 * Joins the File menu's dialogs to the program's dialog maker. TFileDialogsMaker registers the
 * templates first, then returns a function that picks a dialog class by resource id and passes
 * unknown ids on.
 */
#include "morvane/dialogs/install.h"

#include <memory>
#include <utility>

#include "morvane/dialogs/export_dialog.h"
#include "morvane/dialogs/frog_dialog.h"
#include "morvane/dialogs/load_save_dialog.h"
#include "morvane/dialogs/logging_dialog.h"

namespace morvane::dialogs {
namespace {

// Adapts a dialog class to ModalDialogServices. The dialog is held by value, so it lives as long
// as the returned object; its class needs a constructor from parent, configuration and resource.
template <class Dialog>
class Settings : public ModalDialogServices {
 public:
  explicit Settings(const DialogRequest& request) : dialog_(request.parent, request.config, request.resource) {}
  int Execute() override { return dialog_.Execute(); }

 private:
  Dialog dialog_;
};

}  // namespace

DialogMaker TFileDialogsMaker(DialogMaker others) {
  RegisterLoggingDialog();
  RegisterExportDialog();
  RegisterFROGDialog();
  RegisterLoadSaveDialogs();
  return [others = std::move(others)](const DialogRequest& request) -> std::unique_ptr<ModalDialogServices> {
    switch (request.resource) {
      case kLoggingDialogResource:
        return std::make_unique<Settings<LoggingDialog>>(request);
      case kExportDialogResource:
        return std::make_unique<Settings<ExportDialog>>(request);
      case kFROGDialogResource:
        return std::make_unique<Settings<FROGDialog>>(request);
      // One class serves both forms and tells them apart by the resource it is given.
      case kLoadDialogResource:
      case kSaveDialogResource:
        return std::make_unique<Settings<LoadSaveDialog>>(request);
      default:
        break;
    }
    // An empty `others` tests false, which leads to the unavailable dialog.
    if (others) return others(request);
    return MakeUnavailableDialog(request.resource);
  };
}

}  // namespace morvane::dialogs
