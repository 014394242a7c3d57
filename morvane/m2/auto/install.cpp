/*
 * Supplies a maker that builds the automatic or the automatic real-time run from a capture request
 * and hands its ownership to the caller.
 */
#include "morvane/m2/auto/install.h"

#include "morvane/m2/auto/auto_mode.h"
#include "morvane/m2/auto/auto_real_time.h"

namespace morvane::m2_auto {

CaptureMaker TAutoModeMaker() {
  // The lambda captures nothing, so the maker depends on no other object's lifetime.
  return [](CaptureKind kind, const CaptureRequest& r) -> std::unique_ptr<TCapture> {
    switch (kind) {
      case CaptureKind::kAuto:
        return std::make_unique<TAutoMode>(r.client, r.config, r.vxd, r.frame_buffer, r.computations, r.video_input);
      case CaptureKind::kAutoRealTime:
        return std::make_unique<TAutoRealTime>(r.client, r.config, r.vxd, r.frame_buffer, r.computations,
                                               r.video_input);
      default:
        return nullptr;
    }
  };
}

}  // namespace morvane::m2_auto
