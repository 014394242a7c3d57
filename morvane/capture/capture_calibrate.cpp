// The baseline calibration: the camera's black level is searched so that the
// darkest pixel of the blocked camera sits just above zero, then a 64-frame
// average of the dark camera becomes the calibration frame that the
// processor subtracts from every frame.
//
// Every walk of the search is held to the board's black-level range and ends
// at its end with a failure, and Start/Stop ends the search at the next
// capture: the search always ends, and a failed or aborted one leaves the
// settings as they were and the calibration frame invalid.
#include <algorithm>

#include "morvane/capture/black_level.h"
#include "morvane/capture/capture.h"
#include "morvane/capture/sequence_menu.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/ui/message_box.h"

namespace capture = morvane::capture;

namespace {

constexpr int kDarkFrames = 64;

constexpr char kFailed[] = "Calibration Failed";

}  // namespace

void TCapture::CmAutoCalibrate() {
  Config->SetAutoCal(true);
  Abort = false;
  ShowResultsWindow();

  CaptureStruct kept_capture = Capture;
  const ApertureStruct kept_aperture = StoreWholeFrameAperture();
  const LoggingStruct kept_logging = StoreQuietLogging();

  TWindow* main = Config->GetWindow();
  capture::LockMenu(main);
  capture::SetRunStopText(Config, morvane::kStopText);

  FrameBuffer->SetCalibrationFrame(morvane::kNoFrame);
  inSequence = true;
  try {
    Calibrate();
    kept_capture.CameraBlack[0] = AutoCalCapture.CameraBlack[0];
    Post(morvane::kBaselineCalibrated, 0);
  } catch (...) {
    // Failed or aborted: reported already, or the user's own doing.
    FrameBuffer->SetCalibrationFrame(morvane::kNoFrame);
  }
  inSequence = false;

  Config->SetAperture(kept_aperture);
  ApplyCapture(kept_capture);
  Config->SetLogging(kept_logging);
  CcUpdateConfig(morvane::kLoggingChanged, 0);
  capture::UnlockMenu(main);
  capture::SetRunStopText(Config, morvane::kStartText);
  Config->SetAutoCal(false);
}

void TCapture::Calibrate() {
  const capture::BlackDac dac = capture::BlackDacOf(Config->GetMisc());
  const int pixel_bits = Camera.PixelBits;
  // The record is packed: the level is walked here and stored for each capture.
  int black = dac.start;

  AutoCalCapture = Capture;
  AutoCalCapture.CaptureMethod = morvane::capture_method::kSingleShot;
  AutoCalCapture.CaptureInterval = 1;
  AutoCalCapture.CameraBlack[0] = black;
  AutoCalCapture.TriggerType = grabber_wire::kTriggerFreeRunning;
  AutoCalCapture.Summing = false;
  AutoCalCapture.Average = false;
  AutoCalCapture.GainCorrect = false;
  AutoCalCapture.ReferenceSubtract = false;
  AutoCalCapture.Convolution = 0;
  ApplyCapture(AutoCalCapture);

  const auto valley = [this] { return Config->GetResults(true).Quant.Valley; };
  const auto capture_at = [this](int level) {
    AutoCalCapture.CameraBlack[0] = level;
    CaptureWith(AutoCalCapture);
  };
  const auto shot = [&] {
    capture_at(black);
    if (Abort) throw xABORT();
  };
  const auto fail = [this](const char* text) {
    Config->QuorveldMessageBox(text, kFailed, MB_ICONHAND);
    throw xABORT();
  };

  // Halving steps towards the level where the darkest pixel turns dark.
  for (int step = black / 2; step > 1; step /= 2) {
    capture_at(black);
    black = dac.Brighter(black, valley() > 0 ? -step : step);
    if (Abort) throw xABORT();
  }
  // Down until the darkest pixel is dark...
  do {
    if (black == dac.darkest()) fail("The Camera Gain is set too high.");
    black = dac.Brighter(black, -1);
    shot();
  } while (valley() > 0);
  // ...up until it is lit...
  do {
    if (black == dac.brightest()) fail("Camera Black Level range exceeded.");
    black = dac.Brighter(black, 1);
    shot();
  } while (valley() < 1.0);
  // ...and on until it is clear of zero.
  const double margin = capture::MarginCounts(pixel_bits);
  do {
    if (black == dac.brightest()) break;
    black = dac.Brighter(black, 1);
    shot();
  } while (valley() < margin);

  const ResultsStruct last = Config->GetResults(true);
  if (last.Quant.Peak - last.Quant.Valley > capture::BeamSpreadCounts(pixel_bits)) {
    Config->QuorveldMessageBox("Please block the beam.", "Calibration Warning", MB_ICONEXCLAMATION);
  }

  // The dark frame.
  AutoCalCapture.Average = true;
  AutoCalCapture.AverageFrames = kDarkFrames;
  shot();
  // A dark frame that was not made would leave nothing to subtract.
  if (CapturesPerFrame != 0 || !FrameBuffer->SetCalibrationFrame(CurrentFrame)) throw xABORT();

  // One frame more, already calibrated.
  AutoCalCapture.Average = false;
  capture_at(black);
}
