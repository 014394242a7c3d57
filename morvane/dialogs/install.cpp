#include "morvane/dialogs/install.h"

#include <memory>
#include <utility>

#include "morvane/dialogs/logging_dialog.h"

namespace morvane::dialogs {
namespace {

class LoggingSettings : public ModalDialogServices {
 public:
  explicit LoggingSettings(const DialogRequest& request) : dialog_(request.parent, request.config, request.resource) {}
  int Execute() override { return dialog_.Execute(); }

 private:
  LoggingDialog dialog_;
};

}  // namespace

DialogMaker TFileDialogsMaker(DialogMaker others) {
  RegisterLoggingDialog();
  return [others = std::move(others)](const DialogRequest& request) -> std::unique_ptr<ModalDialogServices> {
    if (request.resource == kLoggingDialogResource) return std::make_unique<LoggingSettings>(request);
    if (others) return others(request);
    return MakeUnavailableDialog(request.resource);
  };
}

}  // namespace morvane::dialogs
