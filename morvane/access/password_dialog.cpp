#include "morvane/access/password_dialog.h"

#include "platform/ui/edit.h"

namespace morvane::access {
namespace {

// The entry is a secret: it is not shown as typed.
class TPasswordDialog : public TInputDialog {
 public:
  using TInputDialog::TInputDialog;
  void SetupWindow() override {
    TInputDialog::SetupWindow();
    SendDlgItemMessage(ID_INPUT, EM_SETPASSWORDCHAR, '*', 0);
  }
};

}  // namespace

std::unique_ptr<TInputDialog> MakePasswordDialog(TWindow* parent, char (&buffer)[kPasswordBufferSize]) {
  return std::make_unique<TPasswordDialog>(
      parent, "Password", "Enter Password to Lock/Unlock Configuration changes:", buffer, kPasswordBufferSize);
}

}  // namespace morvane::access
