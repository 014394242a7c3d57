// The running statistics' step against a two-pass reference, and its guards
// against a sum of squares that outgrows its record.
#include "numeric/running_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct LongStats {
  long double Sum = 0, SumSqr = 0;
  double Mean = 0, Dev = 0, Min = 0, Max = 0;
};

struct DoubleStats {
  double Sum = 0, SumSqr = 0, Mean = 0, Dev = 0, Min = 0, Max = 0;
};

TEST(RunningStats, StepMatchesTwoPass) {
  const std::vector<std::vector<double>> kRuns = {
      {3.0, 5.0, 5.0, 9.0, -1.0},
      {2.5, 2.5, 2.5},  // no spread: Dev 0, never a root of a rounding below 0
      {1e6, 1e6 + 1, 1e6 + 2},
  };
  for (const auto& values : kRuns) {
    LongStats s;
    for (std::size_t n = 1; n <= values.size(); ++n) {
      numeric::AddRunningValue(s, static_cast<int>(n), values[n - 1]);
      double mean = 0, squares = 0, low = values[0], high = values[0];
      for (std::size_t i = 0; i < n; ++i) {
        mean += values[i] / n;
        low = std::min(low, values[i]);
        high = std::max(high, values[i]);
      }
      for (std::size_t i = 0; i < n; ++i) squares += (values[i] - mean) * (values[i] - mean);
      const double dev = n > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
      SCOPED_TRACE(n);
      EXPECT_NEAR(s.Mean, mean, 1e-12 * std::fabs(mean));
      EXPECT_NEAR(s.Dev, dev, 1e-9);
      EXPECT_EQ(s.Min, low);
      EXPECT_EQ(s.Max, high);
    }
  }
}

TEST(RunningStats, GuardsStopBeforeTheRecordOverflows) {
  // Past the work record's limit: nothing added.
  LongStats full;
  full.SumSqr = std::ldexp(1.0L, 20);  // binary exponent 21
  EXPECT_FALSE(numeric::AddRunningValueGuarded(full, 2, 1.0, 20));
  EXPECT_EQ(full.Sum, 0.0L);
  // At the limit it still adds.
  LongStats at;
  at.SumSqr = std::ldexp(1.0L, 19);  // binary exponent 20
  EXPECT_TRUE(numeric::AddRunningValueGuarded(at, 2, 1.0, 20));
  EXPECT_EQ(at.Sum, 1.0L);

  // A record of doubles: the step is done in extended precision and kept only
  // while its sum of squares still fits a double.
  DoubleStats fits{1.0, 1.0, 1.0, 0.0, 1.0, 1.0};
  EXPECT_TRUE((numeric::AddRunningValueToDoubles<LongStats>(fits, 2, 3.0, 16000)));
  EXPECT_EQ(fits.Sum, 4.0);
  EXPECT_EQ(fits.SumSqr, 10.0);
  EXPECT_EQ(fits.Mean, 2.0);
  EXPECT_EQ(fits.Max, 3.0);
  DoubleStats huge{1e200, 1e300, 1e200, 0.0, 1e200, 1e200};
  const DoubleStats before = huge;
  EXPECT_FALSE((numeric::AddRunningValueToDoubles<LongStats>(huge, 2, 1e200, 16000)));
  EXPECT_EQ(huge.Sum, before.Sum);
  EXPECT_EQ(huge.SumSqr, before.SumSqr);
  EXPECT_EQ(huge.Mean, before.Mean);
}

}  // namespace
