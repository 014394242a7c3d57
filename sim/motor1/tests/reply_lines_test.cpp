// How the Motor1 library cuts, sorts and reads the controller's replies.
#include "sim/motor1/reply_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ReplyLines, EachCodeBelongsToItsGroup) {
  const struct {
    const char* line;
    unsigned groups;
  } kCases[] = {
      {"0001 X Position: 12345", motor1::kGroupX},
      {"0009 X First rate: 400", motor1::kGroupX},
      {"9001 X ...", motor1::kGroupX},
      {"0002 Y Stopped (home) at: 0", motor1::kGroupY},
      {"0023 Y Step size: 25", motor1::kGroupY},
      {"9900 Two-axis motor controller", motor1::kGroupX | motor1::kGroupY},
      {"9000 Error: unknown command", motor1::kGroupX | motor1::kGroupY},
      {"1111 Quorveld motor controller", motor1::kNoGroup},
      {"9998 X: 500", motor1::kNoGroup},  // sets the position, belongs to no group
      {"Slow table", motor1::kNoGroup},   // letters: code 0
      {"00", motor1::kNoGroup},
      {"0005 ?", motor1::kNoGroup},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(motor1::GroupsOf(c.line), c.groups);
  }
}

TEST(ReplyLines, PositionsMovesAndLimitsComeFromTheirLines) {
  motor1::ControllerState state;
  motor1::Note("GX C", state);
  EXPECT_TRUE(state.moving_x);
  motor1::Apply("0004 X Moving to: far limit", state);  // no "(": still moving
  EXPECT_TRUE(state.moving_x);
  motor1::Apply("0001 X Stopped (CW) at: 20000", state);
  EXPECT_FALSE(state.moving_x);
  EXPECT_TRUE(state.cw_x);
  EXPECT_FALSE(state.ccw_x);
  EXPECT_EQ(state.current_x, 20000);
  motor1::Note("gx100", state);  // a new move forgets the limit
  EXPECT_FALSE(state.cw_x);
  motor1::Apply("0001 X Stopped (CCW) at: 16758216", state);
  EXPECT_TRUE(state.ccw_x);
  EXPECT_EQ(state.current_x, 16758216);

  // A position that is no whole number leaves the last one.
  for (const char* line : {"0001 X Position: 12a", "0001 X Position:", "0001 X Position: 99999999999", "0001"}) {
    SCOPED_TRACE(line);
    motor1::Apply(line, state);
    EXPECT_EQ(state.current_x, 16758216);
  }
  motor1::Apply("9998 X: 500", state);
  EXPECT_EQ(state.current_x, 500);

  motor1::Note("STY 25", state);  // a step size is no move
  EXPECT_FALSE(state.moving_y);
  motor1::Note("SYCC", state);
  EXPECT_TRUE(state.moving_y);
  motor1::Apply("0002 Y Stopped (done) at: 25", state);
  EXPECT_FALSE(state.moving_y);
}

TEST(ReplyLines, LinesAreCutAtEitherLineEndAndBounded) {
  std::vector<std::string> lines;
  motor1::LineCutter cutter;
  auto keep = [&lines](std::string_view line) { lines.emplace_back(line); };
  cutter.Feed("0001 X Pos", keep);
  EXPECT_TRUE(lines.empty());
  cutter.Feed("ition: 5\r\n\r\n  0002 Y", keep);
  cutter.Feed("\n" + std::string(300, 'x') + "\r", keep);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "0001 X Position: 5");
  EXPECT_EQ(lines[1], "0002 Y");  // the blanks a line starts with are dropped
  EXPECT_EQ(lines[2].size(), motor1::kLongestLine);
}

}  // namespace
