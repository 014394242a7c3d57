// The baseline calibration of TCapture: the black-level search of a
// genlocked board, the reference frame from averaged captures of the
// blocked beam, and the host's check that decides when to calibrate.
#include <algorithm>
#include <cstdlib>

#include "components/capture/component/baselyne_dialogs.h"
#include "components/capture/component/calibration_state.h"
#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/processing/black_level.h"
#include "components/display/results/results.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/screen.h"

namespace components::capture {
namespace {

// The sign is dropped and the depth capped: -12 gives 12 and 40 gives 30. The literal is a long
// because std::min needs both arguments of the type labs returns.
int Depth(std::int32_t pixel_bits) { return static_cast<int>(std::min(std::labs(pixel_bits), 30L)); }

}  // namespace

// A Retry in the low-minimum question leaves by ERetryLocation, and Recalibrate then runs all of
// this again from the black-level search. An Abort passes through to BaselyneCheck.
void TCapture::Baselyne(display::TResults* results, bool /*unused*/, int n) {
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crHourGlass;
  CaptureStruct c = Capture;
  c.Average = false;
  c.Summing = false;
  c.Results = false;
  const int bits = Depth(GetFrame(n)->GetHeader()->PixelBits);
  const int input = std::clamp(static_cast<int>(c.CameraInput), 0, 3);

  // One calibration capture with c; the frame measured and shown.
  auto take = [&]() -> const display::VCLHeader& {
    // Applies c as it stands at the call, so changes made to c between captures take effect here.
    // The wait must come before the measurement, and the measurement before a caller reads the
    // header's results.
    SetCapture(c);
    RunStop(true);
    WaitCapture();
    display::TVCLFrame<int>* frame = GetFrame(n);
    if (results) results->SetFrame(frame);
    if (FSurface) FSurface->SetCurrentFrame(n);
    return *frame->GetHeader();
  };

  if (Camera.SyncSource == sync_source::kGenlock) {
    const bool gen2 = IsGen2(GetFrameGrabberModel());
    const int start = gen2 ? GetCameraBlack() : 256;
    c.CameraBlack[input] = start;
    // The search leaves c at whichever level it tried last, so its answer has to be stored over
    // that before the captures below.
    c.CameraBlack[input] = BlackLevelSearch(gen2, start, bits, [&](int level) {
      c.CameraBlack[input] = level;
      return take().Results.Valley.Value;
    });
  }

  c.Average = true;
  c.AverageFrames = 4;
  const double valley = take().Results.Valley.Value;
  // Written as a negated comparison so that a NaN valley also raises the question. OK sets
  // BaselyneAccepted, which keeps the question from coming back while it stays set.
  if (!HelivexMode && !(valley >= 1.0) && !BaselyneAccepted) LowMinimumDialog(BaselyneAccepted);

  c.AverageFrames = 64;
  take();
  // Reached only after the 64-frame average is complete, so an abort or retry above does not get
  // as far as replacing the reference.
  SetFrame(kReferenceFrame, GetFrame(n));
}

void TCapture::BaselyneCheck(bool force) {
  display::TResults* results = SurfaceResults();
  if (!results) return;
  if (HelivexMode) {
    BaselyneHelivex();
    return;
  }
  // Saved before the try block, as there is nothing to restore yet. The settings are applied
  // inside it, so a failure halfway through them is undone.
  CalibrationState saved = SaveCalibrationState(*this);
  try {
    ApplyCalibrationSettings(*this, vcl::crAppStart);
    try {
      for (bool checked = false; !checked;) {
        RunStop(true);
        WaitCapture();
        display::TVCLFrame<int>* check = GetFrame(kCalibrationFrame);
        results->SetFrame(check);
        FSurface->SetCurrentFrame(kCalibrationFrame);
        const display::VCLHeader& h = *check->GetHeader();
        // The question comes up only when the frame does not look blocked. Retry goes round for a
        // new capture with checked still false; OK accepts the frame as it is.
        if (!BeamBlocked(h.Results.Peak.Value, h.Results.Valley.Value, h.PixelBits) && BlockBeamDialog()) continue;
        checked = true;

        const bool valid = HasData(kReferenceFrame);
        // The short circuits matter: the reference header is read only when that frame has data,
        // and a forced calibration skips the comparison.
        const bool drifted = !force && valid &&
                             ReferenceDrifted(h.Mean, GetFrame(kReferenceFrame)->GetHeader()->Deviation, Cal_k, Cal_k_);
        if (force || !valid || drifted) Recalibrate(*this, results);

        const int input = std::clamp(static_cast<int>(saved.capture.CameraInput), 0, 3);
        // Carries the level now in force into the saved settings, or the capture below and the
        // final restore would undo the calibration. If the search moved 256 to 240, saved now
        // holds 240. An abort skips this line, and the old level returns.
        saved.capture.CameraBlack[input] = Capture.CameraBlack[input];
        // One frame with the user's settings into the host's frame.
        CurrentFrame = saved.current_frame;
        SetCamera(saved.camera);
        // The trigger is changed in a copy, so that saved keeps the user's own type for the
        // restore.
        CaptureStruct user = saved.capture;
        FreeRunningTrigger(user);
        SetCapture(user);
        RunStop(true);
        WaitCapture();
      }
    } catch (const EAbortRun&) {
      // The user or the host aborted: everything goes back, no error.
    }
  } catch (...) {
    RestoreCalibrationState(*this, saved);
    throw;
  }
  RestoreCalibrationState(*this, saved);
}

}  // namespace components::capture
