// Running statistics: one more value added to a work record whose sums are
// carried in extended precision (fields Sum, SumSqr as long double; Mean, Dev,
// Min, Max as double). n is the caller's count including x. Dev is the sample
// standard deviation, 0 for one value or a variance that rounds to 0 or below.
// The guarded forms stop a sum of squares before it outgrows its record; the
// work record's limit differs between the callers and stays theirs.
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

// Beyond this binary exponent a sum of squares no longer fits a double.
inline constexpr int kDoubleSumSqrExponent = 308;

// Whether a sum of squares has passed binary exponent `limit` (as frexp gives it).
inline bool Outgrows(long double sum_sqr, int limit) {
  int e = 0;
  std::frexp(sum_sqr, &e);
  return e > limit;
}

// The step, unless the work record's sum of squares has passed `limit`
// already: then false and nothing added.
template <class LongRecord>
bool AddRunningValueGuarded(LongRecord& s, int n, double x, int limit) {
  if (Outgrows(s.SumSqr, limit)) return false;
  AddRunningValue(s, n, x);
  return true;
}

// The step on a record of doubles (the same fields), done in its work record
// LongRecord under `long_limit` and stored back only while the sum of squares
// still fits a double: false, and the record unchanged, where either guard
// stops it.
template <class LongRecord, class Record>
bool AddRunningValueToDoubles(Record& s, int n, double x, int long_limit) {
  LongRecord t{};
  t.Sum = s.Sum;
  t.SumSqr = s.SumSqr;
  t.Mean = s.Mean;
  t.Dev = s.Dev;
  t.Min = s.Min;
  t.Max = s.Max;
  if (!AddRunningValueGuarded(t, n, x, long_limit) || Outgrows(t.SumSqr, kDoubleSumSqrExponent)) return false;
  s.Sum = static_cast<double>(t.Sum);
  s.SumSqr = static_cast<double>(t.SumSqr);
  s.Mean = t.Mean;
  s.Dev = t.Dev;
  s.Min = t.Min;
  s.Max = t.Max;
  return true;
}

}  // namespace numeric
