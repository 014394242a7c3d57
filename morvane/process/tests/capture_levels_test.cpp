// The capture-level statistics of a summed or averaged result: any number of
// captures, zero spread for one capture, and never NaN for equal levels.
#include "morvane/process/capture_levels.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using morvane::process::CaptureLevels;

// Two passes in long double: the mean, then the squared distances from it.
void ExpectStatistics(const std::vector<double>& means) {
  CaptureLevels levels;
  for (double m : means) levels.Add(m);
  long double sum = 0;
  for (double m : means) sum += m;
  const long double mean = sum / means.size();
  long double squares = 0;
  for (double m : means) squares += (m - mean) * (m - mean);
  const double deviation = means.size() > 1 ? std::sqrt(static_cast<double>(squares / (means.size() - 1))) : 0.0;
  const TDblPoint result = levels.MeanAndDeviation();
  EXPECT_EQ(levels.count(), static_cast<int>(means.size()));
  EXPECT_NEAR(result.x, static_cast<double>(mean), 1e-12 * (1 + std::fabs(static_cast<double>(mean))));
  EXPECT_NEAR(result.y, deviation, 1e-9 * (1 + deviation));
}

TEST(CaptureLevels, MeanAndSampleDeviation) {
  ExpectStatistics({10.0, 12.0, 14.0});  // mean 12, deviation 2
  ExpectStatistics({3.25, -1.5, 7.0, 7.0, 0.125});
  // More captures than a fixed list of 64 would hold.
  std::vector<double> many;
  for (int i = 0; i < 65536; ++i) many.push_back(100.0 + (i % 17) * 0.25);
  ExpectStatistics(many);

  CaptureLevels levels;
  levels.Add(10.0);
  levels.Add(12.0);
  levels.Add(14.0);
  EXPECT_DOUBLE_EQ(levels.MeanAndDeviation().x, 12.0);
  EXPECT_DOUBLE_EQ(levels.MeanAndDeviation().y, 2.0);
}

TEST(CaptureLevels, NoCaptureAndOneCaptureHaveNoSpread) {
  CaptureLevels levels;
  EXPECT_EQ(levels.MeanAndDeviation().x, 0.0);
  EXPECT_EQ(levels.MeanAndDeviation().y, 0.0);
  levels.Add(37.5);
  EXPECT_EQ(levels.MeanAndDeviation().x, 37.5);
  EXPECT_EQ(levels.MeanAndDeviation().y, 0.0);
  levels.Clear();
  EXPECT_EQ(levels.count(), 0);
}

// Equal levels whose sum of squares, taken the direct way, rounds below n
// times the squared mean: the spread must be exactly 0, never NaN.
TEST(CaptureLevels, EqualLevelsHaveZeroSpread) {
  int negative_by_the_direct_formula = 0;
  for (int n = 2; n <= 200; ++n) {
    for (const double level : {0.1, 1.0 / 3.0, 2.7, 1234.56789, 0.3}) {
      double s = 0;
      double q = 0;
      CaptureLevels levels;
      for (int i = 0; i < n; ++i) {
        levels.Add(level);
        s += level;
        q += level * level;
      }
      if (n * q - s * s < 0) ++negative_by_the_direct_formula;
      const TDblPoint result = levels.MeanAndDeviation();
      ASSERT_EQ(result.y, 0.0) << n << " x " << level;
      ASSERT_FALSE(std::isnan(result.x));
    }
  }
  // The case is real: the direct formula goes negative for some of these.
  EXPECT_GT(negative_by_the_direct_formula, 0);
}

}  // namespace
