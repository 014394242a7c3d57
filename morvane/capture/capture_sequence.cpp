// What the gain generation and the baseline calibration share: captures
// with settings of their own, the aperture of the whole frame and the
// results window brought back into view.
#include "morvane/capture/capture.h"

#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "platform/win/window_state.h"

void TCapture::ApplyCapture(const CaptureStruct& capture) {
  Config->SetCapture(capture);
  CcUpdateConfig(morvane::kCaptureChanged, 0);
}

void TCapture::CaptureWith(const CaptureStruct& capture) {
  ApplyCapture(capture);
  RunStop(morvane::CM_RUNSTARTED);
  WaitRunning();
  if (isCapture) {
    // The wait ended without the run: the program is quitting.
    RunStop(morvane::CM_RUNSTOPPED);
    Abort = true;
  }
  // The stop notice routed back, and whatever else the last capture posted,
  // must come while stopped: the next run would take the notice as its own
  // stop. A quit met here ends the next wait at once.
  PumpWaitingMessages();
}

ApertureStruct TCapture::StoreWholeFrameAperture() {
  const ApertureStruct kept = Config->GetAperture();
  ApertureStruct whole = kept;
  whole.DrawShape = morvane::draw_shape::kNone;
  whole.DisplayShape = morvane::draw_shape::kNone;
  whole.AutoAperture = false;
  Config->SetAperture(whole);
  return kept;
}

LoggingStruct TCapture::StoreQuietLogging() {
  const LoggingStruct kept = Logging;
  LoggingStruct quiet = Logging;
  quiet.DataLogging = morvane::logging_mode::kOff;
  quiet.ResultsLogging = morvane::logging_mode::kOff;
  quiet.SyncLogging = 0;
  quiet.SyncRemote = 0;
  Config->SetLogging(quiet);
  CcUpdateConfig(morvane::kLoggingChanged, 0);
  return kept;
}

void TCapture::ShowResultsWindow() {
  const morvane::ResultsServices* results = Config->GetResultsWin();
  const HWND window = results ? results->GetHandle() : nullptr;
  if (window && IsIconic(window)) ShowWindow(window, SW_SHOWMAXIMIZED);
}
