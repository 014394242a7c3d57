/*
 * Brackets a calibration: the settings of the capture object, its surface and its results are
 * saved, replaced by fixed ones, and put back whatever the outcome. Save must run before Apply,
 * since Apply overwrites what Save reads. Recalibrate runs between the two ends and repeats the
 * calibration for as long as the user asks for a retry.
 */
#include "components/capture/component/calibration_state.h"

#include "components/capture/exceptions/capture_exceptions.h"
#include "platform/grabber_wire/grabber_numbers.h"

namespace components::capture {
namespace {

// Turns a missing frame into null, so that the restore can go on without one. Other exceptions
// still pass.
display::TVCLFrame<int>* FrameOrNone(TCapture& capture, int index) {
  try {
    return capture.GetFrame(index);
  } catch (const EFrameError&) {
    return nullptr;
  }
}

}  // namespace

void FreeRunningTrigger(CaptureStruct& c) { c.TriggerType = grabber_wire::NonWaitingTrigger(c.TriggerType); }

// Needs a surface with results attached; BaselyneCheck makes sure of the results before it calls
// this.
CalibrationState SaveCalibrationState(const TCapture& capture) {
  CalibrationState s;
  if (vcl::Screen) s.cursor = vcl::Screen->Cursor;
  s.on_new_frame = capture.FOnNewFrame;
  s.current_frame = capture.CurrentFrame;
  display::TSurfaceII* surface = capture.Surface();
  s.shown_results = surface->FShowWhichBeamResults;
  s.show_aperture = surface->GetShow(8);
  s.panel_frame = surface->CurrentFrame;
  const display::TResults* results = surface->Results;
  s.auto_aperture = results->AutoAperture;
  s.azimuth_mode = results->AzimuthMode;
  s.beam_width_method = results->BeamWidthMethod;
  s.tophat = results->Tophat;
  s.gauss = results->Gauss;
  s.capture = capture.Capture;
  s.camera = capture.Camera;
  return s;
}

void ApplyCalibrationSettings(TCapture& capture, vcl::TCursor cursor) {
  if (vcl::Screen) vcl::Screen->Cursor = cursor;
  capture.FOnNewFrame = nullptr;  // calibration frames are not the host's
  capture.CurrentFrame = kCalibrationFrame;
  display::TSurfaceII* surface = capture.Surface();
  surface->SetShowWhichBeamResults(display::BeamResultLines({1, 2, 3}));
  surface->SetShow(8, false);
  display::TResults* results = surface->Results;
  results->AutoAperture = false;
  results->AzimuthMode = display::azimuth_mode::kFixedAxes;
  results->BeamWidthMethod = display::beam_width_method::kSecondMoment;
  results->Tophat = false;
  results->Gauss = false;
  // Starts from the current settings, so that only the averaging and the trigger differ. The
  // camera below likewise changes only its gamma.
  CaptureStruct c = capture.Capture;
  c.Average = true;
  c.AverageFrames = capture.Cal_n;
  FreeRunningTrigger(c);
  capture.SetCapture(c);
  CameraStruct camera = capture.Camera;
  camera.Gamma = 1.0;
  capture.SetCamera(camera);
}

void RestoreCalibrationState(TCapture& capture, const CalibrationState& saved) {
  // The destructor runs on every way out, so the host gets its handler and cursor back even if a
  // step below throws. Until then the handler stays null, and frames handled during the restore
  // are not reported to the host.
  struct Last {
    TCapture& capture;
    const CalibrationState& saved;
    ~Last() {
      capture.FOnNewFrame = saved.on_new_frame;
      if (vcl::Screen) vcl::Screen->Cursor = saved.cursor;
    }
  } last{capture, saved};
  // An abort while waiting leaves the board capturing calibration frames
  // into the host's frame; stop it before the host's settings come back.
  capture.RunStop(false);
  capture.CurrentFrame = saved.current_frame;
  capture.SetCamera(saved.camera);
  // After a completed check, these settings already hold the black level that BaselyneCheck copied
  // into them.
  capture.SetCapture(saved.capture);
  display::TSurfaceII* surface = capture.Surface();
  surface->SetShowWhichBeamResults(saved.shown_results);
  surface->SetShow(8, saved.show_aperture);
  display::TResults* results = surface->Results;
  results->AutoAperture = saved.auto_aperture;
  results->AzimuthMode = saved.azimuth_mode;
  results->BeamWidthMethod = saved.beam_width_method;
  results->Tophat = saved.tophat;
  results->Gauss = saved.gauss;
  // Comes after the results' own settings, so that the frame is measured with the user's methods
  // and not with the calibration's.
  results->SetFrame(FrameOrNone(capture, capture.CurrentFrame));
  surface->SetCurrentFrame(saved.panel_frame);
}

void Recalibrate(TCapture& capture, display::TResults* results) {
  capture.DisableAutoCal();
  // Each retry starts Baselyne afresh. EAbortRun is not caught here and ends the loop by leaving
  // it.
  for (;;) {
    try {
      capture.Baselyne(results, false, kCalibrationFrame);
      return;
    } catch (const ERetryLocation&) {
    }
  }
}

}  // namespace components::capture
