/*
 * Adds the camera and capture dialogs to a chain of dialog makers: a request for another resource
 * passes to the maker held inside, and at the end of the chain to the unavailable dialog.
 */
#include "morvane/camera_dialogs/install.h"

#include <memory>
#include <utility>

#include "morvane/camera_dialogs/camera_dialog.h"
#include "morvane/camera_dialogs/capture_dialog.h"

namespace morvane::camera_dialogs {
namespace {

// Owns one settings dialog of the request and runs it.
template <class Dialog>
class Modal : public ModalDialogServices {
 public:
  template <class... Args>
  explicit Modal(Args&&... args) : dialog_(std::forward<Args>(args)...) {}
  int Execute() override { return dialog_.Execute(); }

 private:
  // Held by value, so the dialog lives as long as the services object the caller receives.
  Dialog dialog_;
};

}  // namespace

DialogMaker TCameraDialogsMaker(DialogMaker others) {
  // Done while the maker is built, so the templates exist before a request can run a dialog.
  RegisterCameraDialogs();
  return [others = std::move(others)](const DialogRequest& request) -> std::unique_ptr<ModalDialogServices> {
    if (request.resource == kCameraDialogResource)
      return std::make_unique<Modal<CameraDialog>>(request.parent, request.config, request.units,
                                                   TResId(request.resource));
    if (request.resource == kCaptureDialogResource)
      return std::make_unique<Modal<CaptureDialog>>(request.parent, request.config, TResId(request.resource));
    if (others) return others(request);
    return MakeUnavailableDialog(request.resource);
  };
}

}  // namespace morvane::camera_dialogs
