// Running statistics of the caustic results over repeated runs; the sums of
// squares are guarded against outgrowing a double.
#include <cmath>

#include "components/display/results/results.h"
#include "numeric/running_stats.h"
#include "platform/vcl/dialogs.h"

namespace components::display {

namespace {

// Beyond this binary exponent a sum of squares no longer fits a double.
constexpr int kOverflowExponent = 308;

int Exponent(long double v) {
  int e = 0;
  std::frexp(v, &e);
  return e;
}

}  // namespace

void TResults::StatisticsOverflowed() {
  StatisticsOverflow = true;
  vcl::ShowMessage("Statistics Overflow.\nResetting Statistics to Zero");
  ResetStatistics();
}

void TResults::Accumulate(LongStatStruct& s, int n, double x) {
  if (StatisticsOverflow) return;
  if (Exponent(s.SumSqr) > kOverflowExponent) {
    StatisticsOverflowed();
    return;
  }
  numeric::AddRunningValue(s, n, x);
}

void TResults::Accumulate(StatStruct& s, int n, double x) {
  if (StatisticsOverflow) return;
  LongStatStruct t;
  t.Sum = s.Sum;
  t.SumSqr = s.SumSqr;
  t.Min = s.Min;
  t.Max = s.Max;
  Accumulate(t, n, x);
  if (StatisticsOverflow) return;
  if (Exponent(t.SumSqr) > kOverflowExponent) {
    StatisticsOverflowed();
    return;
  }
  s.Sum = static_cast<double>(t.Sum);
  s.SumSqr = static_cast<double>(t.SumSqr);
  s.Mean = t.Mean;
  s.Dev = t.Dev;
  s.Min = t.Min;
  s.Max = t.Max;
}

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
  StatisticsOverflow = false;
}

}  // namespace components::display
