// Running statistics: one more value added to a work record whose sums are
// carried in extended precision (fields Sum, SumSqr as long double; Mean, Dev,
// Min, Max as double). n is the caller's count including x. Dev is the sample
// standard deviation, 0 for one value or a variance that rounds to 0 or below.
// The overflow guards around it differ between the callers and stay theirs.
#pragma once

#include <cmath>

namespace numeric {

template <class LongRecord>
void AddRunningValue(LongRecord& s, int n, double x) {
  s.Sum += x;
  s.SumSqr += static_cast<long double>(x) * x;
  const long double mean = s.Sum / n;
  s.Mean = static_cast<double>(mean);
  const double v = n > 1 ? static_cast<double>((s.SumSqr - n * mean * mean) / (n - 1)) : 0.0;
  s.Dev = v > 0.0 ? std::sqrt(v) : 0.0;
  if (x < s.Min || n == 1) s.Min = x;
  if (x > s.Max || n == 1) s.Max = x;
}

}  // namespace numeric
