// The text forms of configuration values, written and read back.
#include "morvane/persist/config_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using morvane::FormatDouble;
using morvane::ParseDouble;
using morvane::ParseInt;

TEST(ConfigTextTest, WritesNumbersInTheirForms) {
  EXPECT_EQ(morvane::FormatInt(-42), "-42");
  EXPECT_EQ(morvane::FormatBool(true), "1");
  EXPECT_EQ(morvane::FormatBool(false), "0");
  EXPECT_EQ(FormatDouble(13.0), "13.000000");
  EXPECT_EQ(FormatDouble(-0.0000004), "-0.000000");
  EXPECT_EQ(FormatDouble(2.0000005), "2.000001");  // printf rounds the exact binary value
  EXPECT_EQ(FormatDouble(1e22), "10000000000000000000000.000000");
  EXPECT_EQ(morvane::FormatIntPair(632, -480), "632,-480");
  EXPECT_EQ(morvane::FormatDoublePair(0.5, -1.25), "0.500000,-1.250000");
  const std::int32_t list[] = {769, 3, 6, 0, 1909, 1489, 1024};
  EXPECT_EQ(morvane::FormatIntList(list, 7), "769,3,6,0,1909,1489,1024");
}

TEST(ConfigTextTest, ReadsNumbersLikeTheCLibrary) {
  const struct {
    const char* text;
    double as_double;
    std::int32_t as_int;
  } kCases[] = {
      {"7.9", 7.9, 7},
      {"-7.9", -7.9, -7},  // truncated toward zero
      {"1e3", 1000.0, 1000},
      {"  12abc", 12.0, 12},
      {"+.5", 0.5, 0},
      {"abc", 0.0, 0},
      {"", 0.0, 0},
      {"1e", 1.0, 1},            // an exponent without digits is not part of the number
      {"inf", 0.0, 0},           // decimal text only
      {"0x10", 0.0, 0},          // hexadecimal reads its leading zero
      {"3e9", 3e9, 2147483647},  // beyond the 32-bit range: its end
      {"-3e9", -3e9, -2147483647 - 1},
      {"1,5", 1.0, 1},  // never a decimal comma
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.as_double);
    EXPECT_EQ(ParseInt(c.text), c.as_int);
  }
  EXPECT_TRUE(std::isinf(ParseDouble("1e999")));
  EXPECT_EQ(ParseDouble("1e-999"), 0.0);
  EXPECT_EQ(ParseDouble("0.000e999"), 0.0);
  EXPECT_EQ(ParseInt("1e999"), std::numeric_limits<std::int32_t>::max());
}

// Plain decimals are read without the library's conversion when the digits
// and the power of ten are exact doubles: the bits must still be the library's,
// at the edges of that range and on random texts of every length.
TEST(ConfigTextTest, ReadsPlainDecimalsToTheLibrarysBits) {
  const auto library = [](const std::string& text) {
    const std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    double value = 0.0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return text[0] == '-' ? -value : value;
  };
  const auto same_bits = [&](const std::string& text) {
    const double read = ParseDouble(text), expected = library(text);
    return std::memcmp(&read, &expected, sizeof read) == 0;
  };
  for (const char* text :
       {"9007199254740992", "9007199254740993", "9007199254740995", "900719925474099.3", "9999999999999999999",
        "99999999999999999999", "0.1", "0.3", "2.000001", "-0.000000", "0.000000000000000000001",
        "1234567.0000000000009", "00000000000000000000007.5", "7.", ".25", "-13.000001", "4503599627370497.5"}) {
    EXPECT_TRUE(same_bits(text)) << text;
  }
  std::mt19937_64 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string text = round % 3 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 22);
    const int point = static_cast<int>(random() % (digits + 2));  // past the end: no point
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    ASSERT_TRUE(same_bits(text)) << text;
  }
}

TEST(ConfigTextTest, DoublesSurviveTheirTextWhenSixDecimalsHoldThem) {
  for (double value : {0.0, 1.0, -2.5, 13.000001, 632.015625, 1e15, -123456.75}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ParseDouble(FormatDouble(value)), value);
  }
}

TEST(ConfigTextTest, PairsFillWhatParses) {
  const struct {
    const char* text;
    std::int32_t x, y;
  } kCases[] = {
      {"320,240", 320, 240},   {"320", 320, -1},     // no comma: only the first
      {" 320 , 240", 320, -1},                       // the comma must follow the number at once
      {"320, 240", 320, 240},  {"abc,240", -1, -1},  // nothing after a failed first part
      {"320,abc", 320, -1},    {"", -1, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::int32_t x = -1, y = -1;
    morvane::ScanIntPair(c.text, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  double dx = -1, dy = -1;
  morvane::ScanDoublePair("1.5,2.25", dx, dy);
  EXPECT_EQ(dx, 1.5);
  EXPECT_EQ(dy, 2.25);
  dx = dy = -1;
  morvane::ScanDoublePair("4.5", dx, dy);
  EXPECT_EQ(dx, 4.5);
  EXPECT_EQ(dy, -1);
}

TEST(ConfigTextTest, ListsOverlayTheElementsTheyHold) {
  const struct {
    const char* text;
    std::int32_t expected[4];
  } kCases[] = {
      {"1,2", {1, 2, 9, 9}}, {"1,2,3,4,5", {1, 2, 3, 4}}, {"1,,3", {1, 3, 9, 9}},  // runs of commas separate once
      {",5", {5, 9, 9, 9}},  {"x,7", {0, 7, 9, 9}},  // a piece that is no number reads as 0
      {"", {9, 9, 9, 9}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::int32_t list[4] = {9, 9, 9, 9};
    morvane::ScanIntList(c.text, list, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], c.expected[i]) << i;
  }
}

TEST(ConfigTextTest, SequencesStopAtTheFirstFailure) {
  const struct {
    const char* text;
    std::int32_t expected[4];
  } kCases[] = {
      {"1,2,3,4", {1, 2, 3, 4}}, {"1,2", {1, 2, 9, 9}},
      {"1,x,3,4", {1, 9, 9, 9}},  // elements from the failure on keep their values
      {"1,,3,4", {1, 9, 9, 9}},  {"-5, 6,7,8", {-5, 6, 7, 8}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::int32_t list[4] = {9, 9, 9, 9};
    morvane::ScanIntSequence(c.text, list, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], c.expected[i]) << i;
  }
}

}  // namespace
