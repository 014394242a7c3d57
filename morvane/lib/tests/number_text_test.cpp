#include "morvane/lib/number_text.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(EngNotation, WritesFourSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {1234.5678, "1.235e+03"},
      {-0.00012345, "-1.234e-04"},  // halfway cases follow the binary value
      {0.0, "0.000e+00"},
      {1.00049, "1.000e+00"},                    // beyond the fourth digit the value reads as 1
      {-1.7976931348623157e308, "-1.798e+308"},  // the longest text
      {396.0, "3.960e+02"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    char text[16];
    EXPECT_STREQ(EngNotation(c.value, text), c.text);
  }
}

TEST(Ttoa, WritesClockText) {
  const struct {
    std::int32_t seconds;
    const char* text;
  } kCases[] = {
      {3723, "1:02:03"},
      {3600, "1:00:00"},
      {36000, "10:00:00"},
      {3599, "59:59"},
      {90, "1:30"},
      {60, "1:00"},
      {59, ":59"},
      {5, ":05"},
      {0, ":00"},
      {3599999, "999:59:59"},
      // The longest text of a 32-bit count: 12 characters.
      {2147483647, "596523:14:07"},
      // Negative counts carry a sign before the text of the magnitude.
      {-90, "-1:30"},
      {-45, "-:45"},
      // Magnitudes too long for 13 characters with the sign stop at 99999:59:59.
      {-2147483647 - 1, "-99999:59:59"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.seconds);
    char text[13];
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(ttoa(c.seconds, text), text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(EngNotation, WritesTheExponentFormOfTheWorkedExamples) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {{1234.56, "1.235e+03"}, {0.00012, "1.200e-04"}, {-5, "-5.000e+00"},
                {1000000, "1.000e+06"}, {0.5, "5.000e-01"},     {-1234.56, "-1.235e+03"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    char text[16];
    EXPECT_STREQ(EngNotation(c.value, text), c.text);
  }
}

TEST(OldEngNotation, KeepsTheExponentAMultipleOfThree) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {1234.56, "1.235e+3"},
      {0.00012, "120.000e-6"},
      {12, "12.000e+0"},
      {0, "0.000e+0"},
      {-5, "-5.000e+0"},
      {999999, "999.999e+3"},
      {2.5e-10, "250.000e-12"},
      {1000, "1.000e+3"},
      {1, "1.000e+0"},
      {0.001, "1.000e-3"},
      // The mantissa is formatted after scaling and never rescaled.
      {999999.9, "1000.000e+3"},
      {999.9996, "1000.000e+0"},
      {-1.7976931348623157e308, "-179.769e+306"},
      // Infinity cannot be scaled: the loop would never end.
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    char text[24];
    EXPECT_EQ(OldEngNotation(c.value, text), text);
    EXPECT_STREQ(text, c.text);
  }
  char text[24];
  EXPECT_STREQ(OldEngNotation(std::nan(""), text), "nane+0") << "not scaled, printed as the C library prints it";
}

TEST(Atot, ReadsClockTextAndCutsItAtTheColons) {
  const struct {
    const char* text;
    std::int32_t seconds;
  } kCases[] = {
      {"1:02:03", 3723},
      {"1:30", 90},
      {":45", 45},
      {"90", 90},
      {"2:0:0", 7200},
      {"0:90", 90},       // fields are not bounded
      {"1:2:3:4", 3784},  // the hours field is "1:2", which reads 1
      {"", 0},
      {":", 0},
      {"1::", 3600},
      {" -1:30", -30},
      {"x:5", 5},
      {"1000:40:39", 3602439},
      // The sum is 32-bit, as the count it reads back is.
      {"596523:14:08", -2147483647 - 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(atot(text.data()), c.seconds);
  }
  char text[] = "1:02:03";
  atot(text);
  EXPECT_STREQ(text, "1") << "the colons become terminators";
  EXPECT_STREQ(text + 2, "02");
}

TEST(Ttoa, AtotReadsBackWhatTtoaWrites) {
  for (const std::int32_t seconds : {0, 5, 59, 60, 3599, 3600, 3723, 360000, 2147483647}) {
    SCOPED_TRACE(seconds);
    char text[13];
    EXPECT_EQ(atot(ttoa(seconds, text)), seconds);
  }
}

TEST(CatchMatherr, ReturnsForSignalZeroAndEndsTheProgramOtherwise) {
  CatchMatherr(0);
  EXPECT_EXIT(CatchMatherr(SIGFPE), testing::KilledBySignal(SIGFPE), "arithmetic fault");
}

}  // namespace
