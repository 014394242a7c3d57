// The baseline check of every table position and the run calibration: a
// blocked-beam frame compared with the noise of the last calibration, and,
// on drift, a new black level and calibration frame.
#include "morvane/capture/black_level.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/m2/runs/black_search.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/process/process.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/ui/message_box.h"

namespace m2 = morvane::m2;

namespace {

// The frame store's index of the calibration frame.
constexpr int kCalibrationFrame = -2;
// Frames averaged for the calibration's check and for the calibration frame.
constexpr int kCheckFrames = 4;
constexpr int kDarkFrames = 64;
constexpr int kManualMode = 0;

constexpr char kBlockBeam[] =
    "Please block the beam.\n    Block the beam and Press Retry.\n    Press Abort to abort the run.\n";
constexpr char kBlockBeamContinue[] =
    "Please block the beam.\n    Block the beam and Press Retry.\n    Press Abort to abort the run.\n    Press "
    "Continue to us this Baselyne.\n";
constexpr char kMinimumBelowOne[] =
    "Minimum pixel value is less than 1.  Baselyne may not be as accurate as normal.\n    Adjust your camera and "
    "Press Retry.\n    Press Abort to abort the run.\n    Press Continue to use this Baselyne.\n";

// The triggers a capture of the blocked camera takes: no frame would come
// on a trigger input, and a video trigger needs the beam.
void BlockedTrigger(CaptureStruct& capture) {
  capture.TriggerType = grabber_wire::NonWaitingTrigger(capture.TriggerType);
}

}  // namespace

// Takes an averaged frame of the blocked beam with the aperture, logging and capture settings
// swapped out, and compares its mean count per pixel with limits drawn from SummingAverage.
// Calibrate runs when a limit is passed, when the frame store has no valid calibration frame or
// when ForceCalibrate asks for it. An abort in either part leaves as xABORT after the settings are
// put back.
void TMode::CheckBaselyne(bool CloseShutter, bool ForceCalibrate) {
  morvane::DiagLine("\nCheckBaselyne %d", int{CurrentFrame});
  // Returning before any setting is stored means there is nothing to put back.
  if (TConfig::isHelivex(Config->GetCamera())) return;

  // The wheels close the beam only through the control bar.
  const bool shutter = CloseShutter && M2Toolbar != nullptr;
  // The entry stored, not this copy: a check right after another comes
  // before the copy hears that the wheels reopened, and would keep the
  // shutter.
  const int kept_index = Config->GetM2().NDIndex;
  if (shutter) M2Toolbar->SetShutter(kept_index);

  const ApertureStruct kept_aperture = StoreWholeFrameAperture();
  const LoggingStruct kept_logging = StoreQuietLogging();
  // Not const, unlike the other two copies: a calibration below writes its new black level into
  // it, so that restore keeps that level.
  CaptureStruct kept_capture = Capture;
  CaptureStruct check = Capture;
  check.CaptureMethod = morvane::capture_method::kSingleShot;
  check.CaptureInterval = 1;
  BlockedTrigger(check);
  check.Average = true;
  check.AverageFrames = Cal_n;
  StoreCapture(check);

  const auto restore = [&] {
    Config->SetLogging(kept_logging);
    CcUpdateConfig(morvane::kLoggingChanged, 0);
    Config->SetAperture(kept_aperture);
    StoreCapture(kept_capture);
  };
  try {
    const double spread = morvane::capture::BeamSpreadCounts(Config->GetPixelBits());
    for (;;) {
      CollectFrame();
      // Only manual mode asks for the beam to be blocked; the other modes go on with the first
      // frame. After Retry a new frame is judged, and any button but Retry and Abort accepts the
      // frame as it is.
      if (M2.M2Mode != kManualMode || !(Results.Quant.Peak - Results.Quant.Valley > spread)) break;
      const int button = AskRun(kBlockBeam, kRsaeRetry | kRsaeAbort);
      if (button == m2::kButtonAbort) throw xABORT();
      if (button != m2::kButtonRetry) break;
    }
    // The aperture total over the captured area gives the mean count per pixel: 40908.8 counts on
    // 752 x 544 pixels give 0.1. An empty capture size gives 0 instead of a division by zero.
    const double pixels = static_cast<double>(Capture.CaptureSize.x) * static_cast<double>(Capture.CaptureSize.y);
    const double counts_pixel = pixels > 0 ? Results.Quant.ApertureTotal / pixels : 0.0;
    morvane::DiagLine("\n\tdelta %.5f", counts_pixel);
    const double sigma = SummingAverage.y;
    // Each side has its own divisor. With a sigma of 0.6, Cal_k 4 and Cal_k_ 12, a mean above 0.15
    // or below -0.05 calls for a calibration, so 0.1 passes.
    const bool upper = counts_pixel > sigma / Cal_k;
    const bool lower = counts_pixel < -sigma / Cal_k_;
    morvane::DiagLine("\n\t%s %.5f (s/%.2f)", ForceCalibrate || upper ? "*>" : "<", sigma / Cal_k, Cal_k);
    morvane::DiagLine("\n\t%s %.5f (-s/%.2f)", lower ? "*<" : ">", -sigma / Cal_k_, Cal_k_);

    const bool valid = FrameBuffer->ValidFrame(kCalibrationFrame);
    if (!valid) CalibrateCount = 0;
    if (!valid || ForceCalibrate || upper || lower) {
      morvane::DiagLine("\n\tcalibrate %d", int{CalibrateCount});
      FrameBuffer->SetCalibrationFrame(morvane::kNoFrame);
      for (;;) {
        try {
          Calibrate();
          break;
        } catch (const xRETRY&) {
          // Calibrate again.
        }
      }
      // The noise of the new calibration becomes the measure for the checks that follow.
      SummingAverage = Process->GetSummingAverage();
      morvane::DiagLine("\n\t\tavg %.5f sigma %.5f", +SummingAverage.x, +SummingAverage.y);
      // Capture still carries the level Calibrate settled on, since Calibrate puts back the camera
      // settings but not the capture settings. Without this copy, restore would bring back the old
      // level.
      kept_capture.CameraBlack[0] = Capture.CameraBlack[0];
    } else {
      morvane::DiagLine("\n\tcontinue");
    }
  } catch (const xABORT&) {
    restore();
    if (shutter) M2Toolbar->SetND(kept_index);
    throw;
  } catch (...) {
    restore();
    throw;
  }
  restore();

  // Where the wheels did not close the beam, they cannot open it either, so the user is asked to.
  if (shutter) {
    M2Toolbar->SetND(kept_index);
  } else {
    MessageBox(nullptr, "Please Unblock the Beam.", "Baselyne OK", MB_OK);
  }
}

// Works in stages on one settings copy: a black level search on a genlocked camera, a short
// average checked for a low minimum and for a beam still present, and a long average that becomes
// the calibration frame. xRETRY makes CheckBaselyne's loop start all of it again from dac.start;
// xABORT ends the check.
void TMode::Calibrate() {
  const MiscStruct misc = Config->GetMisc();
  const morvane::capture::BlackDac dac = morvane::capture::BlackDacOf(misc);
  const int pixel_bits = Config->GetPixelBits();

  CaptureStruct calibration = Capture;
  calibration.CaptureMethod = morvane::capture_method::kSingleShot;
  calibration.CaptureInterval = 1;
  calibration.CameraBlack[0] = dac.start;
  BlockedTrigger(calibration);
  calibration.Average = false;
  calibration.Results = false;
  calibration.GainCorrect = false;
  calibration.ReferenceSubtract = false;
  calibration.Convolution = 0;
  StoreCapture(calibration);

  // The look-up table's gamma would bend the levels the search reads.
  const CameraStruct kept_camera = Camera;
  CameraStruct linear = Camera;
  linear.Gamma = 1.0;
  Config->SetCamera(linear, false);
  CcUpdateConfig(morvane::kCameraChanged, 0);
  PumpWaitingMessages();
  const auto restore_camera = [&] {
    Config->SetCamera(kept_camera, false);
    CcUpdateConfig(morvane::kCameraChanged, 0);
  };

  // Each shot stores `calibration` first, and the lambda holds it by reference, so a change to its
  // level or averaging takes effect with the next call.
  const auto take = [&] {
    StoreCapture(calibration);
    CollectFrame();
    return Results.Quant.Valley;
  };
  try {
    // Only a genlocked analogue camera has a black level to search.
    if (Camera.SyncSource == morvane::sync_source::kGenlock) {
      const int black = m2::SearchRunBlack(dac, calibration.CameraBlack[0], morvane::capture::MarginCounts(pixel_bits),
                                           [&](int level) {
                                             calibration.CameraBlack[0] = level;
                                             return take();
                                           });
      calibration.CameraBlack[0] = black;
    }
    const double spread = morvane::capture::BeamSpreadCounts(pixel_bits);
    calibration.Average = true;
    calibration.AverageFrames = kCheckFrames;
    const double valley = take();
    // Cleared before the question, so the calibration that follows a Retry does not ask it again.
    if (FFirstTimeErrorMinimumLessThanOne) {
      FFirstTimeErrorMinimumLessThanOne = false;
      if (valley < 1.0) {
        const int button = AskRun(kMinimumBelowOne, kRsaeRetry | kRsaeAbort | kRsaeContinue);
        if (button == m2::kButtonRetry) throw xRETRY();
        if (button == m2::kButtonAbort) throw xABORT();
      }
    }
    if (M2.M2Mode == kManualMode && Results.Quant.Peak - valley > spread) {
      const int button = AskRun(kBlockBeamContinue, kRsaeRetry | kRsaeAbort | kRsaeContinue);
      if (button == m2::kButtonRetry) throw xRETRY();
      if (button == m2::kButtonAbort) throw xABORT();
    }
    calibration.AverageFrames = kDarkFrames;
    const double dark_valley = take();
    // A beam that came back during the long average spoils it, so everything is taken again
    // without a question.
    if (M2.M2Mode == kManualMode && Results.Quant.Peak - dark_valley > spread) throw xRETRY();
    // Set last, so a frame that failed a check above does not become the calibration frame.
    FrameBuffer->SetCalibrationFrame(CurrentFrame);
  } catch (...) {
    restore_camera();
    throw;
  }
  restore_camera();
}
