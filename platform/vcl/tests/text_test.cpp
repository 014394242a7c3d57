// Number, date and list texts under pinned format settings.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vcl/date_time.h"
#include "platform/vcl/string_list.h"
#include "platform/vcl/sys_utils.h"
#include "testing/message_pump.h"

namespace vcl {
namespace {

TEST(Numbers, FormatFloatPatterns) {
  // FormatFloat reads shared settings, so they are fixed for this scope and the results do not
  // depend on the machine's locale.
  TScopedFormatSettings pinned(TFormatSettings{});
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  // Halves round away from zero: 0.125 gives 0.13. A value that rounds to zero loses its minus
  // sign. Sections stand for positive, negative and zero; the negative one prints no sign of its
  // own, and 0.001 moves to the zero section because it would show as 0.00.
  const Case cases[] = {
      {"#,##0.00", 1234.5, "1,234.50"},
      {"0.000e+00", 12346, "1.235e+04"},
      {"0.000e+00", 0.00012346, "1.235e-04"},
      {"#,##0", 1234567.5, "1,234,568"},
      {"#,##0", -1234.4, "-1,234"},
      {"#,##0.000", 0.0005, "0.001"},
      {"0.000", 2.0005, "2.001"},
      {"0", 0.4, "0"},
      {"0.0", -0.04, "0.0"},
      {"0.00", 0.125, "0.13"},
      {"#0.00 mm", 12.345, "12.35 mm"},
      {"0.000E+00", 9.9996, "1.000E+01"},
      {"#.##", 0.5, ".5"},
      {"0.00;(0.00);zero", -1.5, "(1.50)"},
      {"0.00;(0.00);zero", 0.001, "zero"},
      {"#,##0.00", 999.999, "1,000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

TEST(Numbers, FormatFloatFollowsTheSettings) {
  TFormatSettings german;
  german.ThousandSeparator = '.';
  german.DecimalSeparator = ',';
  TScopedFormatSettings pinned(german);
  // In the pattern the comma and the point keep their fixed meaning; only the printed characters
  // follow the settings.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
  EXPECT_EQ(FloatToStr(2.5), "2,5");
  EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
  EXPECT_THROW(StrToFloat("2.5"), EConvertError);
}

TEST(Numbers, FloatToStrUsesFifteenDigits) {
  TScopedFormatSettings pinned(TFormatSettings{});
  struct Case {
    double value;
    const char* text;
  };
  // The switch to an exponent is pinned on both sides: 1e-5 is still written out but 1e-6 is not,
  // and fifteen integer digits are written out but 1e15 is not.
  const Case cases[] = {{0.1, "0.1"},
                        {1e-6, "1E-6"},
                        {1.5e-6, "1.5E-6"},
                        {1e-5, "0.00001"},
                        {0, "0"},
                        {-2.25, "-2.25"},
                        {1.0 / 3, "0.333333333333333"},
                        {123456789012345.0, "123456789012345"},
                        {1e15, "1E15"},
                        {1e20, "1E20"},
                        {100, "100"}};
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  // The text reads back to the same 15 digits.
  EXPECT_EQ(FloatToStr(StrToFloat(FloatToStr(1.0 / 7))), FloatToStr(1.0 / 7));
}

TEST(Numbers, StrToIntTakesDecimalAndHex) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt(" -17 "), -17);
  EXPECT_EQ(StrToInt("0x1F"), 31);
  EXPECT_EQ(StrToInt("$ff"), 255);
  // Hex is read as a 32-bit pattern, so all bits set is -1, while the decimal 3000000000 below is
  // refused as too large.
  EXPECT_EQ(StrToInt("0xFFFFFFFF"), -1);
  for (const char* bad : {"", "12a", "0x", "3000000000", "1.5"}) {
    try {
      StrToInt(bad);
      // Reached only if the call did not throw, which makes a wrongly accepted text a failure.
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, std::string("'") + bad + "' is not a valid integer value");
    }
  }
  try {
    StrToFloat("abc");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'abc' is not a valid floating point value");
  }
}

TEST(Dates, EncodeAndDecodeRoundTrip) {
  // Dates count days from 30 December 1899. 1 January 2000 is 36526, and 31 + 29 days more give
  // 36586, so the last check also covers that year's leap day.
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 3, 1), 36586);
  int y, m, d;
  // A two-digit year is taken literally: 99 is the year 99, not 1999.
  DecodeDate(EncodeDate(99, 12, 25), y, m, d);
  EXPECT_EQ(y, 99);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 25);
  for (int year : {1, 4, 100, 1600, 1899, 1900, 2000, 2024, 9999}) {
    for (int month : {1, 2, 12}) {
      // The last day of the month is where a wrong leap rule shows: 100 and 1900 have no 29
      // February, 1600 and 2000 do.
      const int day = month == 2 ? (IsLeapYear(year) ? 29 : 28) : 31;
      DecodeDate(EncodeDate(year, month, day), y, m, d);
      EXPECT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
    }
  }
  int h, n, s, ms;
  // The time is a fraction added to the day number, so the milliseconds have to survive the
  // rounding of the sum.
  DecodeTime(EncodeDate(2026, 12, 15) + EncodeTime(23, 59, 58, 999), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235958999);
}

TEST(Dates, EncodeRefusesInvalidArguments) {
  // Each row breaks one limit, including the year range of 1 to 9999 on both sides, 29 February in
  // a common year and 31 April.
  const int bad_dates[][3] = {{0, 1, 1}, {10000, 1, 1}, {2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& date : bad_dates) {
    try {
      EncodeDate(date[0], date[1], date[2]);
      ADD_FAILURE() << date[0];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to date encode");
    }
  }
  const int bad_times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& time : bad_times) {
    try {
      EncodeTime(time[0], time[1], time[2], time[3]);
      ADD_FAILURE() << time[0];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to time encode");
    }
  }
}

TEST(Dates, FormatAndParseAreInverse) {
  TFormatSettings settings;
  TScopedFormatSettings pinned(settings);
  const TDateTime when = EncodeDate(2026, 3, 7) + EncodeTime(9, 5, 4, 32);
  // Here mm means minutes because it follows hh, though m alone and the mm in yyyy-mm-dd mean the
  // month; nn means minutes anywhere.
  const std::string text = FormatDateTime("m/d/yyyy hh:mm:ss.zzz", when);
  EXPECT_EQ(text, "3/7/2026 09:05:04.032");
  EXPECT_DOUBLE_EQ(StrToDateTime(text), when);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd \"at\" h:nn", when), "2026-03-07 at 9:05");
  EXPECT_DOUBLE_EQ(StrToDateTime("12/25/1999"), EncodeDate(1999, 12, 25));

  settings.DateSeparator = '.';
  settings.TimeSeparator = '-';
  settings.ShortDateFormat = "d/m/yyyy";
  TScopedFormatSettings european(settings);
  // The slash and colon in a pattern stand for the separators in the settings, so they print as a
  // point and a hyphen.
  EXPECT_EQ(FormatDateTime("d/m/yyyy hh:nn", when), "7.3.2026 09-05");
  EXPECT_DOUBLE_EQ(StrToDateTime("7.3.2026 09-05"), EncodeDate(2026, 3, 7) + EncodeTime(9, 5, 0, 0));
  for (const char* bad : {"", "7.3", "7.13.2026", "x.3.2026", "7.3.2026 25-00"}) {
    try {
      StrToDateTime(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, std::string("'") + bad + "' is not a valid date and time");
    }
  }
}

TEST(Dates, NowReadsTheLayersClock) {
  testing_kit::VirtualTime time;
  const TDateTime before = Now();
  time.Advance(1500);
  // A TDateTime counts days, so the difference is multiplied by the 86400000 ms in a day; the
  // tolerance absorbs rounding in the fraction.
  EXPECT_NEAR((Now() - before) * 86400000.0, 1500, 0.5);
}

TEST(Lists, CommaTextSplitsAndQuotes) {
  TStringList list;
  list.SetCommaText("a b");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "a");
  EXPECT_EQ(list[1], "b");

  list.Clear();
  list.Add("x y");
  EXPECT_EQ(list.CommaText(), "\"x y\"");

  // Covers spaces around items, a comma inside quotes, nothing between two commas, doubled quotes
  // for a literal one, and a space alone as the separator before the last item.
  list.SetCommaText(" \"first, one\",second,,\"say \"\"hi\"\"\"  last ");
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list[0], "first, one");
  EXPECT_EQ(list[2], "");
  EXPECT_EQ(list[3], "say \"hi\"");
  EXPECT_EQ(list[4], "last");
  const std::string text = list.CommaText();
  EXPECT_EQ(text, "\"first, one\",second,,\"say \"\"hi\"\"\",last");
  TStringList again;
  again.SetCommaText(text);
  EXPECT_EQ(again.Text(), list.Text());

  list.Clear();
  list.Add("");
  EXPECT_EQ(list.CommaText(), "\"\"");
  list.Insert(0, "a");
  EXPECT_EQ(list.CommaText(), "a,\"\"");  // the empty last item survives reading back
  again.SetCommaText(list.CommaText());
  EXPECT_EQ(again.Count(), 2);
  ASSERT_EQ(list.Count(), 2);
  try {
    // With two items the valid indexes are 0 and 1, so the count itself is the first one refused.
    list.Strings(2);
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (2)");
  }
}

TEST(Random, ASeedGivesTheSameSequenceAndRandGIsNormal) {
  SetRandSeed(7);
  const double first = RandG(25, 20);
  SetRandSeed(7);
  EXPECT_EQ(RandG(25, 20), first);
  double sum = 0, squares = 0;
  constexpr int kCount = 20000;
  for (int i = 0; i < kCount; ++i) {
    const double x = RandG(25, 20);
    sum += x;
    squares += x * x;
  }
  const double mean = sum / kCount;
  // With 20000 samples the standard error of the mean is 20 / sqrt(20000), about 0.14, so a
  // tolerance of 1 leaves ample room.
  EXPECT_NEAR(mean, 25, 1);
  // The deviation is the root of the mean square less the squared mean: ideally 1025 - 625 = 400,
  // which gives 20.
  EXPECT_NEAR(std::sqrt(squares / kCount - mean * mean), 20, 1);
  for (int i = 0; i < 100; ++i) {
    const int r = Random(6);
    EXPECT_TRUE(r >= 0 && r < 6);
  }
}

}  // namespace
}  // namespace vcl
