/*
 * Puts the M2 dialog at the head of a chain of dialog makers. TM2DialogMaker registers the
 * templates at once, before the maker it returns can be asked for a dialog.
 */
#include "morvane/m2/dialogs/install.h"

#include <memory>
#include <utility>

#include "morvane/m2/dialogs/advanced.h"
#include "morvane/m2/dialogs/m2_dialog.h"

namespace morvane::m2_dialogs {
namespace {

class M2Settings : public ModalDialogServices {
 public:
  explicit M2Settings(const DialogRequest& request) : dialog_(request.parent, request.config, request.resource) {}
  int Execute() override { return dialog_.Execute(); }

 private:
  M2Dialog dialog_;
};

}  // namespace

DialogMaker TM2DialogMaker(DialogMaker others) {
  RegisterM2Dialogs();
  return [others = std::move(others)](const DialogRequest& request) -> std::unique_ptr<ModalDialogServices> {
    // The M2 resource is answered here even if others could make it; an empty others leads to the
    // unavailable dialog.
    if (request.resource == kM2DialogResource) return std::make_unique<M2Settings>(request);
    if (others) return others(request);
    return MakeUnavailableDialog(request.resource);
  };
}

}  // namespace morvane::m2_dialogs
