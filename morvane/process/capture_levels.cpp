#include "morvane/process/capture_levels.h"

#include <algorithm>
#include <cmath>

namespace morvane::process {

// Welford's update: no difference of large sums, so equal means give exactly
// zero spread.
void CaptureLevels::Add(double mean) {
  ++count_;
  const double delta = mean - mean_;
  mean_ += delta / count_;
  squares_ += delta * (mean - mean_);
}

TDblPoint CaptureLevels::MeanAndDeviation() const {
  if (count_ == 0) return TDblPoint(0.0, 0.0);
  if (count_ == 1) return TDblPoint(mean_, 0.0);
  const double variance = std::max(squares_, 0.0) / (count_ - 1);
  return TDblPoint(mean_, std::sqrt(variance));
}

}  // namespace morvane::process
