// TConfig: the menu commands that open the camera, capture and M2 settings
// dialogs. The dialogs apply their results through the setters.
#include <exception>
#include <memory>
#include <new>

#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "platform/ui/message_box.h"

// The response table sends each menu command to its handler, which hands RunDialog a resource
// number, and RunDialog makes the dialog, runs it and destroys it on return. A failure ends in a
// message box, so no standard exception from making or running a dialog gets back to the menu
// dispatch.
DEFINE_RESPONSE_TABLE1(TConfig, TEventHandler)
EV_COMMAND(morvane::CM_OPTIONSCAMERA, CmOptionsCamera), EV_COMMAND(morvane::CM_OPTIONSCAPTURE, CmOptionsCapture),
    EV_COMMAND(morvane::CM_OPTIONSM2, CmOptionsM2), END_RESPONSE_TABLE;

void TConfig::RunDialog(int resource, morvane::UnitsServices* units) {
  try {
    const std::unique_ptr<morvane::ModalDialogServices> dialog =
        morvane::MakeDialog(morvane::DialogRequest{resource, MainWindow, this, units});
    // A null result gives the same text as bad_alloc, which is caught before std::exception, its
    // base class.
    if (!dialog) {
      MessageBox(nullptr, "Insufficient memory for dialog box.", "No Memory", 0);
      return;
    }
    dialog->Execute();
  } catch (const std::bad_alloc&) {
    MessageBox(nullptr, "Insufficient memory for dialog box.", "No Memory", 0);
  } catch (const std::exception& error) {
    MessageBox(nullptr, error.what(), "Error", 0);
  }
}

// Only the camera dialog receives the units services.
void TConfig::CmOptionsCamera() { RunDialog(morvane::kCameraDialogResource, Units.get()); }

void TConfig::CmOptionsCapture() { RunDialog(morvane::kCaptureDialogResource, nullptr); }

void TConfig::CmOptionsM2() { RunDialog(morvane::kM2DialogResource, nullptr); }
