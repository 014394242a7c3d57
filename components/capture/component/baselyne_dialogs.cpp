/*
 * Asks the user the two questions of a calibration and turns the answers into control flow. Abort
 * becomes an exception in both, so it unwinds through the capture code without a status to pass
 * along. Retry is an exception in the low-minimum question but a return value in the block-beam
 * one.
 */
#include "components/capture/component/baselyne_dialogs.h"

#include "components/capture/exceptions/capture_exceptions.h"
#include "platform/ui/message_box.h"
#include "platform/vcl/dialogs.h"
#include "platform/win/activation.h"

namespace components::capture {

// The text explains the buttons by name, so it must agree with the set that Ask offers.
const char* const kLowMinimumText =
    "Minimum pixel value is less than 1.  Baselyne may not be as accurate as normal.\n"
    "    Adjust your camera and Press Retry.\n"
    "    Press Abort to abort the run.\n"
    "    Press OK to use this Baselyne.";
const char* const kBlockBeamCaption = "Please block the beam";
const char* const kBlockBeamText =
    "Please block the beam.\n"
    "    Block the beam and press Retry.\n"
    "    Press Abort to abort this Baselyne.\n"
    "    Press OK to continue.";

namespace {

int Ask(const char* text) { return vcl::MessageDlg(text, vcl::mtError, {vcl::mbOK, vcl::mbAbort, vcl::mbRetry}, 0); }

}  // namespace

void LowMinimumDialog(bool& accepted) {
  switch (Ask(kLowMinimumText)) {
    case vcl::mrAbort:
      throw EAbortRun();
    case vcl::mrRetry:
      throw ERetryLocation();
    // Any answer but Abort and Retry counts as OK. When either exception is thrown, accepted keeps
    // its value.
    default:
      accepted = true;
  }
}

bool BlockBeamDialog() {
  // The error box of the message dialogs, titled with its question rather
  // than "Error": the user is asked to do something, nothing has failed.
  const int answer = ui::MessageBoxWithButtons(GetActiveWindow(), kBlockBeamText, kBlockBeamCaption, MB_ICONERROR,
                                               {IDOK, IDABORT, IDRETRY});
  if (answer == IDABORT) throw EAbortRun();
  return answer == IDRETRY;
}

}  // namespace components::capture
