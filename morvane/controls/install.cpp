/*
 * Puts the append-or-overwrite question in front of a chain of dialog makers, wrapping the dialog
 * in the services interface that callers execute.
 */
#include "morvane/controls/install.h"

#include <memory>
#include <utility>

#include "morvane/controls/dialogs.h"

namespace morvane::controls {
namespace {

class AppendOverQuestion : public ModalDialogServices {
 public:
  explicit AppendOverQuestion(const DialogRequest& request)
      : dialog_(request.parent, request.file_name, true, kAppendOverDialogResource) {}
  int Execute() override { return dialog_.Execute(); }

 private:
  TAppendOverDialog dialog_;
};

}  // namespace

DialogMaker TAppendOverDialogMaker(DialogMaker others) {
  // Registering here means the template exists before the returned maker can be asked for the
  // question.
  RegisterFileExistsDialogs();
  return [others = std::move(others)](const DialogRequest& request) -> std::unique_ptr<ModalDialogServices> {
    if (request.resource == kAppendOverDialogResource) return std::make_unique<AppendOverQuestion>(request);
    // An empty maker cannot be called, so it is tested first.
    if (others) return others(request);
    return MakeUnavailableDialog(request.resource);
  };
}

}  // namespace morvane::controls
