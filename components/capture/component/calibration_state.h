// What a baseline calibration changes for its own captures and puts back
// afterwards: the host's frame event and frame, the panel's shown results,
// the results component's options, the capture and camera records, the
// cursor. The check of the host and the console's calibration share it.
//
//   CalibrationState saved = SaveCalibrationState(capture);
//   ApplyCalibrationSettings(capture, vcl::crAppStart);
//   ... captures into kCalibrationFrame ...
//   RestoreCalibrationState(capture, saved);
#pragma once

#include <cstdint>

#include "components/capture/component/capture.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/screen.h"

namespace components::capture {

struct CalibrationState {
  vcl::TCursor cursor = vcl::crDefault;
  vcl::TNotifyEvent on_new_frame;
  int current_frame = 0;
  display::ShowWhichBeamResultsSet shown_results;
  bool show_aperture = false;  // the panel's show item 8
  int panel_frame = 0;
  bool auto_aperture = false;
  std::uint8_t azimuth_mode = 0;
  std::uint8_t beam_width_method = 0;
  bool tophat = false;
  bool gauss = false;
  CaptureStruct capture{};
  CameraStruct camera{};
};

// Calibrations take a trigger type that does not wait for a trigger.
void FreeRunningTrigger(CaptureStruct& c);

// Needs Surface and its Results assigned.
CalibrationState SaveCalibrationState(const TCapture& capture);
void ApplyCalibrationSettings(TCapture& capture, vcl::TCursor cursor);
// Stops a capture an abort left running, then puts everything back; the
// frame event and the cursor come back even when a setter fails.
void RestoreCalibrationState(TCapture& capture, const CalibrationState& saved);

// The reference invalidated, then Baselyne into kCalibrationFrame until the user
// stops asking to retry.
void Recalibrate(TCapture& capture, display::TResults* results);

}  // namespace components::capture
