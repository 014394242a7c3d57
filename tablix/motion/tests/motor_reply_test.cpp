// Reply lines as the motor controller component reads them.
#include "tablix/motion/motor_reply.h"

#include <gtest/gtest.h>

namespace tablix {
namespace {

TEST(MotorReply, CodesGroupsPositionsAndMarkers) {
  const struct {
    const char* line;
    int code;
    bool x_group, y_group;
    std::optional<std::int32_t> x, y;
    bool x_stopped, near, far, y_stopped;
  } kCases[] = {
      {"0001: 12345\r", 1, true, false, 12345, {}, false, false, false, false},
      {"0001 X Stopped (CCW) at: 0\r", 1, true, false, 0, {}, true, true, false, false},
      {"0001 X Stopped (CW) at: 20000\r", 1, true, false, 20000, {}, true, false, true, false},
      // Position without a group.
      {"9998: 500", 9998, false, false, 500, {}, false, false, false, false},
      {"9997: -7\r", 9997, false, false, {}, -7, false, false, false, false},
      {"0002 Y Stopped (home) at: 0\r", 2, false, true, {}, 0, false, false, false, true},
      // Both groups.
      {"9900 Two-axis motor controller\r", 9900, true, true, {}, {}, false, false, false, false},
      // Letters: code 0.
      {"abcd", 0, false, false, {}, {}, false, false, false, false},
      // A position that is no whole number leaves the position alone.
      {"0001: 12x\r", 1, true, false, {}, {}, false, false, false, false},
      {"0001: 99999999999\r", 1, true, false, {}, {}, false, false, false, false},
      // The position is read before the first "\n" only.
      {"0001\n: 5", 1, true, false, {}, {}, false, false, false, false},
      {"", 0, false, false, {}, {}, false, false, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const MotorReply r = ParseMotorReply(c.line);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.x_group, c.x_group);
    EXPECT_EQ(r.y_group, c.y_group);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.x_stopped, c.x_stopped);
    EXPECT_EQ(r.x_near_limit, c.near);
    EXPECT_EQ(r.x_far_limit, c.far);
    EXPECT_EQ(r.y_stopped, c.y_stopped);
  }
  EXPECT_TRUE(ParseMotorReply("1111 Quorveld motor controller\r").identified);
}

}  // namespace
}  // namespace tablix

namespace tablix {
namespace {

TEST(SerialAnswer, TheNumberAfterTheEqualsSign) {
  const struct {
    const char* answer;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"P=00012345\r", 12345}, {"B=00003\r", 3},
      {"B=0025", 25},          {"P=16772216", 16772216},
      {"B=\r", std::nullopt},  {"no answer", std::nullopt},
      {"", std::nullopt},      {"P=99999999999", std::nullopt},  // more than the counter can hold
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSerialAnswer(c.answer), c.value) << c.answer;
}

}  // namespace
}  // namespace tablix
