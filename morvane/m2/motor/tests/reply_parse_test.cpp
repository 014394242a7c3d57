// The replies' parsers take only what they look for, within their buffer.
#include "morvane/m2/motor/reply_parse.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using morvane::m2::ScanNumber;

TEST(ReplyParse, ANumberAfterItsFormAsScanfReadsIt) {
  const struct {
    const char* reply;
    const char* form;
    std::optional<int> number;
  } kCases[] = {
      {"P=00012345\r", "P=", 12345},
      {"P=16777215\r", "P=", 16777215},  // the 24-bit counter's top
      {"P= -42", "P=", -42},
      {"B=00003\r", "B=", 3},
      {"B=00001", "B=", 1},
      {"0009 X First rate: 400", "0009 X First rate:", 400},
      {"0009 X First rate:22", "0009 X First rate:", 22},  // a blank stands for none too
      {"0009  X First rate: 7", "0009 X First rate:", 7},  // or for several
      {"P=", "P=", std::nullopt},
      {"P=x1", "P=", std::nullopt},
      {"Q=1", "P=", std::nullopt},
      {"#$%&*@!?~^#", "P=", std::nullopt},    // garbage
      {"P=99999999999", "P=", std::nullopt},  // does not fit in 32 bits
      {"P=-2147483648", "P=", -2147483647 - 1},
      {"0010 Y First rate: 70", "0009 X First rate:", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(ScanNumber(c.reply, std::strlen(c.reply) + 1, c.form), c.number);
  }
}

TEST(ReplyParse, NothingIsReadPastTheBuffer) {
  const char unterminated[4] = {'P', '=', '4', '2'};
  EXPECT_EQ(ScanNumber(unterminated, sizeof unterminated, "P="), 42);
  EXPECT_EQ(ScanNumber(unterminated, 3, "P="), 4);
  EXPECT_TRUE(morvane::m2::Contains("9901 Two-axis", 14, "9901"));
  EXPECT_FALSE(morvane::m2::Contains(unterminated, 2, "P=4"));
}

}  // namespace
