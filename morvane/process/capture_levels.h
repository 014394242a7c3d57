// The mean level of every capture of a summed or averaged result, kept as
// running statistics: the baseline check of the M2 runs reads their mean and
// spread (in camera counts) after a calibration.
//
// Running sums instead of a fixed list: a result may have any number of
// captures. The spread is the sample standard deviation, 0 for fewer than two
// captures, and never NaN (a variance that rounding leaves a hair below 0 is
// 0).
//
//   CaptureLevels levels;
//   for (double mean : capture_means) levels.Add(mean);
//   TDblPoint stats = levels.MeanAndDeviation();   // x mean, y deviation
#pragma once

#include "morvane/lib/dblgeom.h"

namespace morvane::process {

class CaptureLevels {
 public:
  void Clear() { *this = CaptureLevels(); }
  void Add(double mean);
  int count() const { return count_; }
  // (mean, standard deviation); (0, 0) without a capture.
  TDblPoint MeanAndDeviation() const;

 private:
  int count_ = 0;
  double mean_ = 0.0;
  double squares_ = 0.0;  // sum of squared distances from the running mean
};

}  // namespace morvane::process
