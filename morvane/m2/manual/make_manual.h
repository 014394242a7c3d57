// The capture objects of the manual M2 runs, for the MDI client's capture
// maker: TManualMode for CaptureKind::kManual, TManualRealTime for
// kManualRealTime, null for any other kind.
//
//   neighbours.make_capture = [](morvane::CaptureKind kind, const morvane::CaptureRequest& request) {
//     if (auto manual = MakeManualCapture(kind, request)) return manual;
//     return ...;   // the automatic runs
//   };
#pragma once

#include <memory>

#include "morvane/config/neighbours.h"

std::unique_ptr<TCapture> MakeManualCapture(morvane::CaptureKind kind, const morvane::CaptureRequest& request);
