// Running statistics of repeated M2 runs (the records of
// statistics_records.h): for every figure of the M2 results the sum, sum of
// squares, mean, sample standard deviation, minimum and maximum over the runs
// so far. The M2 runs add each completed run; readers get the shown copy.
#pragma once

#include <functional>

#include "morvane/lib/dblgeom.h"
#include "morvane/records/results_records.h"
#include "morvane/records/statistics_records.h"
#include "platform/win/kernel/windef.h"

// A statistics record in extended precision (a work record).
struct LongStatStruct {
  long double Sum;
  long double SumSqr;
  double Mean, Dev, Min, Max;
};

namespace morvane {

// The running and the shown statistics with their overflow guard. A sum of
// squares that grows too large for its record resets everything, shows one
// notice and makes the rest of that update add nothing.
class M2Statistics {
 public:
  // Shows "Resetting Statistics to zero." (caption "Statistics Overflow").
  using OverflowNotice = std::function<void()>;
  explicit M2Statistics(OverflowNotice notice);

  // Adds the n-th value.
  void Accumulate(StatStruct& s, int n, double x);
  void Accumulate(LongStatStruct& s, int n, double x);
  void Accumulate(PointStatStruct& s, int n, TDblPoint p);
  void Accumulate(PointStatStruct& s, int n, POINT p);

  // Clears the running and the shown statistics.
  void ResetStatistics();
  // Adds the results of one more run and updates the shown copy.
  void UpdateStatistics(const M2ResultsStruct& m);
  // The shown copy.
  M2StatisticsStruct GetStatistics() const { return doneStatistics_; }
  bool overflow() const { return StatisticsOverflow_; }

 private:
  void Overflow();

  OverflowNotice notice_;
  M2StatisticsStruct Statistics_{};
  M2StatisticsStruct doneStatistics_{};
  bool StatisticsOverflow_ = false;
};

}  // namespace morvane
