/*
 * Makes the two factories through which the report's dialogs and its printout are built. The
 * dialog maker chooses by resource number and wraps the chosen dialog in Modal, so the caller
 * handles it only as ModalDialogServices. The printout maker passes the request's fields straight
 * to APXPrintOut.
 */
#include "morvane/report/install.h"

#include <memory>
#include <utility>

#include "morvane/config/config.h"
#include "morvane/report/about_dialog.h"
#include "morvane/report/frame_comment.h"
#include "morvane/report/print_dialog.h"
#include "morvane/report/printout.h"

namespace morvane::report {
namespace {

// Holds the dialog by value, so the dialog lives exactly as long as the object handed to the
// caller.
template <class Dialog>
class Modal : public ModalDialogServices {
 public:
  template <class... Args>
  explicit Modal(Args&&... args) : dialog_(std::forward<Args>(args)...) {}
  int Execute() override { return dialog_.Execute(); }

 private:
  Dialog dialog_;
};

}  // namespace

DialogMaker TReportDialogMaker(DialogMaker others) {
  // Done before the maker is returned, so the templates are registered before it can build a
  // dialog.
  RegisterReportDialogs();
  return [others = std::move(others)](const DialogRequest& request) -> std::unique_ptr<ModalDialogServices> {
    if (request.resource == kPrintDialogResource)
      return std::make_unique<Modal<PrintDialog>>(request.parent, request.printer, request.config,
                                                  TResId(request.resource));
    if (request.resource == kAboutResource) {
      // Without a configuration the about box is still built, with serial number 0.
      const int serial = request.config ? request.config->GetMisc().FrameGrabberSerialNumber : 0;
      return std::make_unique<Modal<AboutDialog>>(request.parent, serial, TResId(request.resource));
    }
    if (others) return others(request);
    return MakeUnavailableDialog(request.resource);
  };
}

PrintoutMaker TPrintoutMaker() {
  return [](const PrintoutRequest& request) -> std::unique_ptr<TPrintout> {
    return std::make_unique<APXPrintOut>(request.printer, request.title, request.scale, request.printFrame,
                                         request.config, request.frames);
  };
}

}  // namespace morvane::report
