// Running statistics of the caustic results over repeated runs; the sums of
// squares are guarded against outgrowing a double.
#include "components/display/results/results.h"
#include "numeric/running_stats.h"
#include "platform/vcl/dialogs.h"

namespace components::display {

// The work records are held to what a double holds too.
constexpr int kOverflowExponent = numeric::kDoubleSumSqrExponent;

// The flag goes up before the reset so that the rest of this run's Accumulate calls return at
// once; otherwise they would add values under the old run number to records just emptied.
void TResults::StatisticsOverflowed() {
  StatisticsOverflow = true;
  vcl::ShowMessage("Statistics Overflow.\nResetting Statistics to Zero");
  ResetStatistics();
}

void TResults::Accumulate(LongStatStruct& s, int n, double x) {
  if (StatisticsOverflow) return;
  if (!numeric::AddRunningValueGuarded(s, n, x, kOverflowExponent)) StatisticsOverflowed();
}

void TResults::Accumulate(StatStruct& s, int n, double x) {
  if (StatisticsOverflow) return;
  if (!numeric::AddRunningValueToDoubles<LongStatStruct>(s, n, x, kOverflowExponent)) StatisticsOverflowed();
}

// If x overflows, the flag makes the call for y return too, so a point leaves no half behind after
// the reset.
void TResults::Accumulate(PointStatStruct& s, int n, TDblPoint p) {
  Accumulate(s.x, n, p.x);
  Accumulate(s.y, n, p.y);
}

void TResults::Accumulate(PointStatStruct& s, int n, vcl::TPoint p) {
  Accumulate(s.x, n, static_cast<double>(p.x));
  Accumulate(s.y, n, static_cast<double>(p.y));
}

void TResults::ResetStatistics() { Statistics = M2StatisticsStruct{}; }

void TResults::AddStatistics() {
  // The count rises before the run's values are added, and n is a copy that a reset halfway leaves
  // unchanged.
  Statistics.NumberRuns += 1;
  const int n = Statistics.NumberRuns;
  const M2ArtificialResults& a = M2Results.Artificial;
  const M2LaserResults& l = M2Results.Laser;
  Accumulate(Statistics.Artificial.WaistWidth, n, a.WaistWidth);
  Accumulate(Statistics.Artificial.Divergence, n, a.Divergence);
  Accumulate(Statistics.Artificial.WaistLocation, n, a.WaistLocation);
  Accumulate(Statistics.Artificial.Rayleigh, n, a.Rayleigh);
  Accumulate(Statistics.Laser.WaistWidth, n, l.WaistWidth);
  Accumulate(Statistics.Laser.Divergence, n, l.Divergence);
  Accumulate(Statistics.Laser.WaistLocation, n, l.WaistLocation);
  Accumulate(Statistics.Laser.Rayleigh, n, l.Rayleigh);
  Accumulate(Statistics.Laser.M2, n, l.M2);
  Accumulate(Statistics.Laser.Astigmatism, n, l.Astigmatism);
  Accumulate(Statistics.Laser.Asymmetry, n, l.Asymmetry);
  // Lowered only after the last value: a run that overflows is dropped whole, together with what
  // was gathered before it, and the next run adds to the reset records.
  StatisticsOverflow = false;
}

}  // namespace components::display
