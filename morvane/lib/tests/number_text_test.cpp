#include "morvane/lib/number_text.h"

#include <cstring>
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

}  // namespace
