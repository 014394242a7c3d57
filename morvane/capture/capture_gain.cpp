// The gain frame: a 64-frame average of a uniformly lit camera, taken with
// every correction, shape and logging off, becomes the per-pixel gain the
// processor applies.
#include "morvane/capture/capture.h"

#include "morvane/capture/sequence_menu.h"
#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"

namespace {

constexpr int kGainFrames = 64;
constexpr char kGainStatusTitle[] = "Generate Gain Frame Status";

}  // namespace

void TCapture::CmFileGenerateGain() { CcGenerateGain(true); }

void TCapture::CmFileGenerateGainRemote() { CcGenerateGain(false); }

void TCapture::CcGenerateGain(bool wantstatus) {
  isGainRunning = wantstatus;
  ShowResultsWindow();

  const CaptureStruct kept_capture = Capture;
  CaptureStruct average = Capture;
  average.CaptureMethod = morvane::capture_method::kSingleShot;
  average.Summing = false;
  average.Average = true;
  average.AverageFrames = kGainFrames;
  average.GainCorrect = false;
  average.ReferenceSubtract = false;
  ApplyCapture(average);

  const ApertureStruct kept_aperture = StoreWholeFrameAperture();
  const ComputationsStruct kept_computations = Config->GetComputations();

  const LoggingStruct kept_logging = Logging;
  LoggingStruct quiet = Logging;
  quiet.DataLogging = morvane::logging_mode::kOff;
  quiet.ResultsLogging = morvane::logging_mode::kOff;
  quiet.ExportLogging = morvane::logging_mode::kOff;
  quiet.SyncRemote = 0;
  Config->SetLogging(quiet);
  CcUpdateConfig(morvane::kLoggingChanged, 0);

  TWindow* main = Config->GetWindow();
  morvane::capture::LockMenu(main);
  if (wantstatus) GainStatus = morvane::MakeStatusOp({Client, morvane::kStatusOpResource, kGainStatusTitle});

  inSequence = true;
  Abort = false;
  Config->SetAutoCal(true);
  // The settings are already stored: CaptureWith only stores them again.
  CaptureWith(average);
  Config->SetAutoCal(false);
  inSequence = false;

  // A run stopped early leaves captures of the average missing.
  if (CapturesPerFrame == 0) FrameBuffer->SetGainFrame(CurrentFrame);

  GainStatus.reset();
  morvane::capture::UnlockMenu(main);

  ApplyCapture(kept_capture);
  Config->SetAperture(kept_aperture);
  Config->SetComputations(kept_computations);
  Config->SetLogging(kept_logging);
  CcUpdateConfig(morvane::kLoggingChanged, 0);

  isGainRunning = false;
  Post(morvane::kGainGenerated, 0);
}
