/*
 * Pins how time text is read and written in both formats, how a field out of range is reported,
 * and that writing and reading follow the separator in the format settings. Reading is checked by
 * tables of cases, writing by single values.
 */
#include "components/shared/spin_edits/time_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/vcl/exceptions.h"
#include "platform/vcl/sys_utils.h"

namespace components::shared {
namespace {

TEST(TimeText, ReadsTheFieldsFromTheRight) {
  struct Case {
    const char* text;
    TTimeFormat format;
    double days, hours, minutes, seconds;
  };
  // The fields count from the right: a lone 7 is minutes, and 0:5 is hours and minutes. Empty or
  // unreadable fields count as 0, so :: is zero.
  const Case cases[] = {
      {"1:02:03", tfDDHHMM, 1, 2, 3, 0},   {"0:5", tfDDHHMM, 0, 0, 5, 0},     {"7", tfDDHHMM, 0, 0, 7, 0},
      {" 2:00:00 ", tfDDHHMM, 2, 0, 0, 0}, {"1:00:00", tfHHMMSS, 0, 1, 0, 0}, {"23:59:59", tfHHMMSS, 0, 23, 59, 59},
      {"1:2:3:4", tfDDHHMM, 0, 3, 4, 0},  // a first field holding separators reads as 0
      {"x:1:1", tfDDHHMM, 0, 1, 1, 0},     {"::", tfHHMMSS, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const double expected = c.days + c.hours / 24 + c.minutes / 1440 + c.seconds / 86400;
    EXPECT_DOUBLE_EQ(ParseTimeText(c.text, c.format), expected);
  }
}

TEST(TimeText, AFieldOutOfRangeIsAConversionError) {
  struct Case {
    const char* text;
    TTimeFormat format;
    const char* message;
  };
  // 90 alone is read as minutes and fails above 59, while 25:00 fails on the hour.
  const Case cases[] = {
      {"25:00", tfDDHHMM, "'25:00' is not a valid day:hh:mm"},
      {"90", tfDDHHMM, "'90' is not a valid day:hh:mm"},
      {" 1:24:00", tfDDHHMM, "' 1:24:00' is not a valid day:hh:mm"},  // as passed in, blanks kept
      {"0:60:00", tfHHMMSS, "'0:60:00' is not a valid hh:mm:ss"},
      {"1:00:75", tfHHMMSS, "'1:00:75' is not a valid hh:mm:ss"},
      {"99999999999:00:00", tfDDHHMM, "'99999999999:00:00' is not a valid day:hh:mm"},
  };
  for (const Case& c : cases) {
    try {
      ParseTimeText(c.text, c.format);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << c.text << ": no error";
    } catch (const vcl::EConvertError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

TEST(TimeText, WritesDaysHoursMinutesOrHoursMinutesSeconds) {
  EXPECT_EQ(FormatTimeText(1 + 2.0 / 24 + 3.0 / 1440, tfDDHHMM), "1:02:03");
  EXPECT_EQ(FormatTimeText(5.0 / 1440, tfDDHHMM), "0:00:05");
  EXPECT_EQ(FormatTimeText(1.5, tfHHMMSS), "12:00:00");  // whole days dropped
  EXPECT_EQ(FormatTimeText(1.5, tfDDHHMM), "1:12:00");
  // 3599 seconds are cut to 59 minutes, not rounded up to an hour.
  EXPECT_EQ(FormatTimeText(59.0 / 1440 + 59.0 / 86400, tfDDHHMM), "0:00:59");  // seconds dropped
  EXPECT_EQ(FormatTimeText(-5.0 / 1440, tfDDHHMM), "-0:00:05");
  double steps = 0;
  for (int i = 0; i < 1000; ++i) steps += 1.0 / 1440;  // sums of inexact minutes still show whole ones
  // 1000 minutes are 16 hours and 40 minutes.
  EXPECT_EQ(FormatTimeText(steps, tfDDHHMM), "0:16:40");

  vcl::TFormatSettings dotted;
  dotted.TimeSeparator = '.';
  // Holds to the end of the test, so both the writing and the reading below use the dot.
  vcl::TScopedFormatSettings pinned(dotted);
  EXPECT_EQ(FormatTimeText(1 + 2.0 / 24, tfDDHHMM), "1.02.00");
  EXPECT_DOUBLE_EQ(ParseTimeText("1.02.00", tfDDHHMM), 1 + 2.0 / 24);
}

}  // namespace
}  // namespace components::shared
