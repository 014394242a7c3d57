// Running statistics of M2 results.
#include "morvane/measure/m2_statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using morvane::M2Statistics;

// Builds a run with only a few fields set and the rest zero. The laser M2 is twice the artificial
// one, so a mix-up of the two halves shows: runs of 1 and 3 must average 2 in one and 4 in the
// other. The asymmetry stays at -3.5 in every run.
M2ResultsStruct OneRun(double m2x, double m2y = 1.5, double astigmatism = 0.25) {
  M2ResultsStruct m{};
  m.Artificial.M2 = TDblPoint(m2x, m2y);
  m.Artificial.WaistWidth = TDblPoint(100, 120);
  m.Artificial.Astigmatism = astigmatism;
  m.Laser.M2 = TDblPoint(m2x * 2, m2y * 2);
  m.Laser.Asymmetry = -3.5;
  return m;
}

struct Fixture {
  int notices = 0;
  // The callback holds this fixture's address, so a copy of the fixture would still count into the
  // original.
  M2Statistics stats{[this] { ++notices; }};
};

TEST(M2Statistics, FirstRun) {
  Fixture f;
  f.stats.UpdateStatistics(OneRun(1.25));
  const M2StatisticsStruct s = f.stats.GetStatistics();
  EXPECT_EQ(+s.NumberRuns, 1);
  const StatStruct x = s.Artificial.M2.x;
  EXPECT_EQ(+x.Mean, 1.25);
  EXPECT_EQ(+x.Min, 1.25);
  EXPECT_EQ(+x.Max, 1.25);
  // A single run has no spread; the deviation is expected as 0 although its divisor, the run count
  // less one, is 0 here.
  EXPECT_EQ(+x.Dev, 0.0);
  EXPECT_EQ(+x.Sum, 1.25);
  const StatStruct asym = s.Laser.Asymmetry;
  EXPECT_EQ(+asym.Mean, -3.5);
  EXPECT_EQ(+asym.Min, -3.5);
  // A maximum below 0 shows that the extremes start from the first value, not from the zeroed
  // struct.
  EXPECT_EQ(+asym.Max, -3.5);
}

TEST(M2Statistics, TwoRuns) {
  Fixture f;
  f.stats.UpdateStatistics(OneRun(1.0));
  f.stats.UpdateStatistics(OneRun(3.0));
  const M2StatisticsStruct s = f.stats.GetStatistics();
  EXPECT_EQ(+s.NumberRuns, 2);
  const StatStruct x = s.Artificial.M2.x;
  EXPECT_EQ(+x.Mean, 2.0);
  // The divisor is the run count less one: (10 - 4 * 4 / 2) / 1 = 2, hence the square root of 2.
  EXPECT_DOUBLE_EQ(+x.Dev, std::sqrt(2.0));
  EXPECT_EQ(+x.Min, 1.0);
  EXPECT_EQ(+x.Max, 3.0);
  EXPECT_EQ(+x.Sum, 4.0);
  EXPECT_EQ(+x.SumSqr, 10.0);
  const StatStruct laser = s.Laser.M2.x;
  EXPECT_EQ(+laser.Mean, 4.0);
  EXPECT_EQ(f.notices, 0);
}

// Equal values: the variance is 0 up to the rounding of the sums, and a
// variance that rounds below 0 gives a deviation of exactly 0, never NaN.
TEST(M2Statistics, EqualValuesHaveNoDeviation) {
  const struct {
    double value;
    bool exact;  // a short binary fraction: the sums carry no rounding
  } kCases[] = {{1.0, true},  {0.375, true}, {-2.5, true},       {0.1, false},
                {1.7, false}, {1e-7, false}, {12345.678, false}, {3.3, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    Fixture f;
    for (int i = 0; i < 7; ++i) f.stats.UpdateStatistics(OneRun(c.value, c.value, c.value));
    const M2StatisticsStruct s = f.stats.GetStatistics();
    const double dev = s.Artificial.M2.x.Dev;
    if (c.exact) {
      EXPECT_EQ(dev, 0.0);
    } else {
      EXPECT_GE(dev, 0.0);
      // Rounding leaves a relative error near 1e-16 in the variance, and its square root is about
      // 1e-8 of the value, inside this bound.
      EXPECT_LT(dev, 1e-7 * std::fabs(c.value));
    }
    EXPECT_DOUBLE_EQ(+s.Artificial.M2.x.Mean, c.value);
  }
}

TEST(M2Statistics, ResetClearsTheShownCopy) {
  Fixture f;
  f.stats.UpdateStatistics(OneRun(2.0));
  f.stats.ResetStatistics();
  const M2StatisticsStruct s = f.stats.GetStatistics();
  EXPECT_EQ(+s.NumberRuns, 0);
  EXPECT_EQ(+s.Artificial.M2.x.Mean, 0.0);
  f.stats.UpdateStatistics(OneRun(5.0));
  EXPECT_EQ(+f.stats.GetStatistics().NumberRuns, 1);
}

TEST(M2Statistics, SumOfSquaresOverflowResetsOnce) {
  Fixture f;
  f.stats.UpdateStatistics(OneRun(2.0));
  // 2^154 squared is 2^308, whose binary exponent (309) is above 308.
  f.stats.UpdateStatistics(OneRun(std::ldexp(1.0, 154), std::ldexp(1.0, 154), std::ldexp(1.0, 160)));
  // M2 in x and y, its doubled laser values and the astigmatism are all too large in this run, yet
  // one notice is expected.
  EXPECT_EQ(f.notices, 1);
  const M2StatisticsStruct shown = f.stats.GetStatistics();
  EXPECT_EQ(+shown.NumberRuns, 0);
  EXPECT_EQ(+shown.Artificial.WaistWidth.x.Mean, 0.0);
  // The asymmetry itself never overflowed; the reset clears the whole set, not just the offending
  // fields.
  EXPECT_EQ(+shown.Laser.Asymmetry.Min, 0.0);
  EXPECT_FALSE(f.stats.overflow());

  // The next update starts a new series.
  f.stats.UpdateStatistics(OneRun(3.0));
  EXPECT_EQ(f.notices, 1);
  EXPECT_EQ(+f.stats.GetStatistics().NumberRuns, 1);
  EXPECT_EQ(+f.stats.GetStatistics().Artificial.M2.x.Mean, 3.0);
}

TEST(M2Statistics, ExtendedPrecisionOverflow) {
  Fixture f;
  // Both values lie far beyond the range of a double, so the test needs a long double with a wider
  // exponent. The added 1.0 is small: the stored totals trip the limit.
  LongStatStruct t{std::ldexp(1.0L, 4000), std::ldexp(1.0L, 4901), 0, 0, 0, 0};
  f.stats.Accumulate(t, 2, 1.0);
  EXPECT_EQ(f.notices, 1);
  // Called directly, Accumulate leaves the flag set, whereas UpdateStatistics has lowered it again
  // by the time it returns.
  EXPECT_TRUE(f.stats.overflow());
  EXPECT_EQ(+t.Sum, std::ldexp(1.0L, 4000));  // not added
  f.stats.Accumulate(t, 3, 1.0);              // nothing more while the flag is set
  EXPECT_EQ(f.notices, 1);
}

TEST(M2Statistics, IntegerPoints) {
  Fixture f;
  PointStatStruct p{};
  // The caller passes the run number, and number 1 must seed the extremes: y has a maximum of -2,
  // not the 0 of the empty struct.
  f.stats.Accumulate(p, 1, POINT{4, -2});
  f.stats.Accumulate(p, 2, POINT{6, -4});
  EXPECT_EQ(+p.x.Mean, 5.0);
  EXPECT_EQ(+p.y.Min, -4.0);
  EXPECT_EQ(+p.y.Max, -2.0);
}

}  // namespace
