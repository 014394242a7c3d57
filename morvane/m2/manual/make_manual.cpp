/*
 * Picks the manual capture class by kind and builds it from the same six members of the request,
 * handing ownership to the caller; a null result lets the caller try its other capture makers.
 */
#include "morvane/m2/manual/make_manual.h"

#include "morvane/m2/manual/manual_real_time.h"

std::unique_ptr<TCapture> MakeManualCapture(morvane::CaptureKind kind, const morvane::CaptureRequest& request) {
  switch (kind) {
    case morvane::CaptureKind::kManual:
      return std::make_unique<TManualMode>(request.client, request.config, request.vxd, request.frame_buffer,
                                           request.computations, request.video_input);
    case morvane::CaptureKind::kManualRealTime:
      return std::make_unique<TManualRealTime>(request.client, request.config, request.vxd, request.frame_buffer,
                                               request.computations, request.video_input);
    default:
      return nullptr;
  }
}
