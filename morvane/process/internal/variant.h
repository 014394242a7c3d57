// The choice of the processing variant, shared by the configuration-wide and
// the per-frame set-up of the processor.
#pragma once

#include "morvane/process/process.h"

namespace morvane::process::internal {

// Live video first; then summing or averaging; then gain or gamma; then any
// subtraction; otherwise scaling only.
inline int ChooseVariant(bool live_video, bool summing_or_average, bool gain_or_gamma, bool subtract) {
  if (live_video) return kProcessRaw;
  if (summing_or_average) return kProcessSummingAverage;
  if (gain_or_gamma) return kProcessOther;
  if (subtract) return kProcessSubtract;
  return kProcessNone;
}

}  // namespace morvane::process::internal
