/*
 * Folds the figures of each run into running records and copies them for readers once the run is
 * complete. UpdateStatistics raises the run count, then sends both result groups through
 * AccumulateAll to the Accumulate overloads. These share one overflow flag: the first sum that
 * grows too large clears the running and the shown records, and the rest of that update adds
 * nothing.
 */
#include "morvane/measure/m2_statistics.h"

#include <cstring>
#include <utility>

#include "numeric/running_stats.h"

namespace morvane {

namespace {

// The binary exponent (as frexp gives it) beyond which a sum of squares is
// about to overflow the extended-precision work record.
constexpr int kLongOverflowExponent = 4900;

// Taking n by reference lets a reset in the middle of an update show here at once, as NumberRuns
// is then back at 0.
template <typename Record>
void AccumulateAll(M2Statistics& stats, Record& s, const std::int32_t& n, const auto& m) {
  stats.Accumulate(s.WaistWidth, n, m.WaistWidth);
  stats.Accumulate(s.Divergence, n, m.Divergence);
  stats.Accumulate(s.WaistLocation, n, m.WaistLocation);
  stats.Accumulate(s.Rayleigh, n, m.Rayleigh);
  stats.Accumulate(s.M2, n, m.M2);
  stats.Accumulate(s.BPP, n, m.BPP);
  stats.Accumulate(s.Astigmatism, n, m.Astigmatism);
  stats.Accumulate(s.Asymmetry, n, m.Asymmetry);
}

}  // namespace

M2Statistics::M2Statistics(OverflowNotice notice) : notice_(std::move(notice)) {}

void M2Statistics::Overflow() {
  // Raised before the reset, so that the Accumulate calls still to come return early and leave the
  // cleared records at zero.
  StatisticsOverflow_ = true;
  if (notice_) notice_();
  ResetStatistics();
}

void M2Statistics::Accumulate(LongStatStruct& s, int n, double x) {
  if (StatisticsOverflow_) return;
  if (!numeric::AddRunningValueGuarded(s, n, x, kLongOverflowExponent)) Overflow();
}

void M2Statistics::Accumulate(StatStruct& s, int n, double x) {
  if (StatisticsOverflow_) return;
  if (!numeric::AddRunningValueToDoubles<LongStatStruct>(s, n, x, kLongOverflowExponent)) Overflow();
}

void M2Statistics::Accumulate(PointStatStruct& s, int n, TDblPoint p) {
  Accumulate(s.x, n, p.x);
  Accumulate(s.y, n, p.y);
}

void M2Statistics::Accumulate(PointStatStruct& s, int n, POINT p) {
  Accumulate(s.x, n, static_cast<double>(p.x));
  Accumulate(s.y, n, static_cast<double>(p.y));
}

void M2Statistics::ResetStatistics() {
  std::memset(&Statistics_, 0, sizeof Statistics_);
  std::memset(&doneStatistics_, 0, sizeof doneStatistics_);
}

void M2Statistics::UpdateStatistics(const M2ResultsStruct& m) {
  Statistics_.NumberRuns += 1;
  // Every call reads the count afresh.
  AccumulateAll(*this, Statistics_.Artificial, Statistics_.NumberRuns, m.Artificial);
  AccumulateAll(*this, Statistics_.Laser, Statistics_.NumberRuns, m.Laser);
  // Lowered after both groups, so an overflow in Artificial keeps Laser out too. The copy below
  // then shows zeros, and the next run counts as number 1.
  StatisticsOverflow_ = false;
  doneStatistics_ = Statistics_;
}

}  // namespace morvane
