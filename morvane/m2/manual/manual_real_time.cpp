#include "morvane/m2/manual/manual_real_time.h"

#include <algorithm>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/ui/message_box.h"

namespace m2 = morvane::m2;

namespace {

constexpr char kCaption[] = "Manual Real Time";

// A prompt without owner; Cancel aborts the run.
void Prompt(const char* text, const char* caption = kCaption) {
  if (MessageBox(nullptr, text, caption, MB_OKCANCEL) == IDCANCEL) throw xABORT();
}

}  // namespace

TManualRealTime::TManualRealTime(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
                                 TFrameBuffer* frameBuffer, TComputations* computations, bool videoInput)
    : TManualMode(client, config, vxd, frameBuffer, computations, videoInput) {}

TManualRealTime::~TManualRealTime() = default;

void TManualRealTime::CmRunStop(UINT id) {
  // Any stop command ends the real-time run, as Start/Stop does (the
  // pass/fail tester's Stop among them), but not the acquisition's own
  // stop notices routed back between its frames.
  if (id == morvane::CM_RUNSTOPPED && !TakeStopNotice() && isRunning && !inSequence) {
    isRunning = false;
    return;
  }
  if (!OwnRunCommand(id)) return;
  if (isRunning) {
    // The loop sees it at its next test and ends.
    isRunning = false;
    return;
  }
  BeginRealTime();
  CurrentFrame = 0;
  if (StatusBar) StatusBar->SetCurrentFrame(0);
  M2 = Config->GetM2();
  SetCaptureMethod(morvane::capture_method::kContinuous);

  // Unlike the automatic real-time run's end, this one leaves the greyed menu
  // items to the main window's command enablers.
  try {
    Run();
  } catch (const xmsg&) {
    // Cancel at a prompt, an abort of the calibration, a lost video sync.
  } catch (...) {
    EndRealTime();
    throw;
  }
  EndRealTime();
}

void TManualRealTime::Run() {
  RunStop(morvane::CM_RUNSTARTED);
  UpdateTableButtons();
  Prompt("Place your camera at Focal point.");
  RunStop(morvane::CM_RUNSTOPPED);

  PumpWaitingMessages();
  RunStop(morvane::CM_RUNSTARTED);
  Prompt("Adjust the brightness of the beam on the camera detector.");
  RunStop(morvane::CM_RUNSTOPPED);

  PumpWaitingMessages();
  RunStop(morvane::CM_RUNSTARTED);
  if (TConfig::isHelivex(Config->GetCamera())) {
    Prompt("Block the Beam.\nCalibrate the Helivex.\nUnblock the Beam.", "Calibrate Helivex");
    RunStop(morvane::CM_RUNSTOPPED);
    SetCaptureMethod(morvane::capture_method::kSingleShot);
  } else {
    Prompt("Please Block the Beam.");
    RunStop(morvane::CM_RUNSTOPPED);
    SetCaptureMethod(morvane::capture_method::kSingleShot);
    FrameBuffer->SetCalibrationFrame(morvane::kNoFrame);
    DoCalibrate();
    Prompt("Please Unblock the Beam.");
  }
  UpdateTableButtons();

  while (isRunning) {
    GetDataFrame(QuantResults);
    DrawAperture(0);
    Computations->M2RealTime(QuantResults);
    OutsideClientExchange(morvane::kOfferFrame, true);
  }
}

void TManualRealTime::DoCalibrate() {
  CaptureStruct kept_capture = Capture;
  const ApertureStruct kept_aperture = StoreWholeFrameAperture();
  const LoggingStruct kept_logging = StoreQuietLogging();
  CaptureStruct capture = kept_capture;
  capture.CaptureMethod = morvane::capture_method::kSingleShot;
  capture.CaptureInterval = 1;
  capture.TriggerType = grabber_wire::kTriggerFreeRunning;
  StoreCapture(capture);

  const auto restore = [&] {
    Config->SetLogging(kept_logging);
    CcUpdateConfig(morvane::kLoggingChanged, 0);
    Config->SetAperture(kept_aperture);
    StoreCapture(kept_capture);
  };
  try {
    for (;;) {
      try {
        Calibrate();
        break;
      } catch (const xRETRY&) {
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  kept_capture.CameraBlack[0] = Capture.CameraBlack[0];
  restore();
}

void TManualRealTime::GetDataFrame(ResultsStruct::QuantStruct& quant) {
  TManualMode::GetDataFrame(0, quant);
  // Only the widths, sums and levels describe the beam at the focal point.
  quant.Centroid = TDblPoint(0, 0);
  quant.PeakLoc = TDblPoint(0, 0);
  quant.Zone = 0;
}
