// One field's limits: what each kind of `Range` accepts and the text it shows.
#include "morvane/records/range.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Range, NumbersIncludeBothLimits) {
  const Range<int> degrees{-90, 90};
  EXPECT_TRUE(degrees.Compare(-90));
  EXPECT_TRUE(degrees.Compare(90));
  EXPECT_FALSE(degrees.Compare(91));
  EXPECT_FALSE(degrees.Compare(-91));
  EXPECT_EQ(degrees.RangeString(), "(-90,90)");

  const Range<double> scale{0.001, 1000.0};
  EXPECT_TRUE(scale.Compare(0.001));
  EXPECT_TRUE(scale.Compare(1000.0));
  EXPECT_FALSE(scale.Compare(1000.0001));
  EXPECT_FALSE(scale.Compare(std::nan("")));
  EXPECT_EQ(scale.RangeString(), "(1.000e-03,1.000e+03)");
  EXPECT_EQ((Range<double>{-1e12, 1e12}.RangeString()), "(-1.000e+12,1.000e+12)");

  // Built with the lower limit above the upper, a range admits nothing until
  // its working limits are set.
  const Range<int> unset{1, 0};
  EXPECT_FALSE(unset.Compare(0));
  EXPECT_FALSE(unset.Compare(1));
}

TEST(Range, TimeLimitsShowAsClockTexts) {
  const Range<long> time{0, 3599999};
  EXPECT_TRUE(time.Compare(3599999));
  EXPECT_FALSE(time.Compare(3600000));
  EXPECT_FALSE(time.Compare(-1));
  EXPECT_EQ(time.RangeString(), "(:00,999:59:59)");
  EXPECT_EQ((Range<long>{90, 3600}.RangeString()), "(1:30,1:00:00)");
}

TEST(Range, FlagsCompareTheStoredByte) {
  const Range<bool> flag{false, true};
  EXPECT_TRUE(flag.Compare(0));
  EXPECT_TRUE(flag.Compare(1));
  EXPECT_TRUE(flag.Compare(true));
  EXPECT_FALSE(flag.Compare(2));  // a byte read from a file that is no bool
  EXPECT_EQ(flag.RangeString(), "(0,1)");
  EXPECT_FALSE((Range<bool>{true, true}.Compare(false)));
}

TEST(Range, CharactersAndTheirText) {
  const Range<char> end{'z', 'z'};
  EXPECT_TRUE(end.Compare('z'));
  EXPECT_FALSE(end.Compare('a'));
  EXPECT_EQ(end.RangeString(), "(z,z)");
}

// A text must fit its field with the terminator: with the limits 0 .. 32 of a
// 32-byte field, 31 characters pass and 32 do not.
TEST(Range, TextMustFitItsFieldWithTheTerminator) {
  const Range<char*> name{0, 32};
  EXPECT_TRUE(name.Compare(""));
  EXPECT_TRUE(name.Compare(std::string(31, 'a')));
  EXPECT_FALSE(name.Compare(std::string(32, 'a')));
  EXPECT_FALSE(name.Compare(std::string(33, 'a')));
  EXPECT_EQ(name.RangeString(), "(0,32)");

  const Range<char*> at_least_two{2, 16};
  EXPECT_FALSE(at_least_two.Compare("a"));
  EXPECT_TRUE(at_least_two.Compare("ab"));
  EXPECT_TRUE(at_least_two.Compare(std::string(15, 'x')));  // a 15-character shutter label
}

TEST(Range, PointsCompareEachCoordinate) {
  // The manual origin's working limits: the default camera window.
  const Range<POINT> window{{112, 32}, {743, 511}};
  const struct {
    POINT p;
    bool inside;
  } kCases[] = {
      {{112, 32}, true},   {{743, 511}, true}, {{111, 100}, false},
      {{744, 100}, false}, {{200, 31}, false}, {{200, 512}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(window.Compare(c.p), c.inside);
  }
  EXPECT_EQ(window.RangeString(), "(112,32)-(743,511)");
}

TEST(Range, LimitPairReportsWhichValueFailed) {
  const Range<PassFailDbl> percent{0.0, 100.0};
  const struct {
    double min, max;
    bool inside;
    int index_step;
  } kCases[] = {
      {0.0, 100.0, true, 0},
      {-1.0, 50.0, false, 1},
      {10.0, 150.0, false, 2},
      // Both outside: the lower value is reported.
      {-1.0, 150.0, false, 1},
      // The flags do not matter and a pair need not be ordered.
      {90.0, 10.0, true, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    PassFailDbl pair{false, false, c.min, c.max};
    int index = 7;
    EXPECT_EQ(percent.Compare(pair, &index), c.inside);
    EXPECT_EQ(index, 7 + c.index_step);
  }
  EXPECT_EQ(percent.RangeString(), "(0.000e+00,1.000e+02)");
}

}  // namespace
