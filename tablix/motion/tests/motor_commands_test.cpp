// The command lines with numbers, byte for byte as the controllers take them
// (their blanks, and numbers in their shortest form), and the limits an older
// controller's status tells.
#include "tablix/motion/motor_commands.h"

#include <gtest/gtest.h>

#include "tablix/motion/motor_reply.h"

namespace tablix {
namespace {

TEST(MotorCommands, LinesWithNumbers) {
  const struct {
    std::string line;
    const char* expected;
  } kCases[] = {
      {GoX(-15), "GX-15\r"},
      {CountX(65000), "ATX65000\r"},
      {FirstRateX(400), "FX400\r"},
      {RateX(2500), "RX2500\r"},
      // The slope as the shortest number, not a fixed count of decimals.
      {SlopeX(1.0), "SX1\r"},
      {SlopeX(0.25), "SX0.25\r"},
      {BrakeHoldX(5), "BHX5\r"},
      {FirstRateY(70), "FY70\r"},
      // The wheels' rate ends in a blank before the line end.
      {RateY(120), "RY120 \r"},
      {StepSizeY(0), "STY0\r"},
      {StepperCount(15000), "A 15000\r"},
      {StepperMoveTo(-3), "P -3\r"},
      {StepperRate(20), "R 20\r"},
      {StepperFirstRate(40), "F 40\r"},
      {StepperSlope(200), "S 200\r"},
      {StepperSteps(75), "N 75\r"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.line, c.expected);
}

TEST(MotorCommands, StepperStatusLimits) {
  const struct {
    std::int32_t status;
    bool far, near;
  } kCases[] = {
      {3, false, false}, {2, true, false},                  // bit 0 clear
      {1, false, true},                                     // bit 1 clear
      {0, true, true},   {kStepperNoStatus, false, false},  // an answer without a number
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(StepperAtFarLimit(c.status), c.far) << c.status;
    EXPECT_EQ(StepperAtNearLimit(c.status), c.near) << c.status;
  }
}

}  // namespace
}  // namespace tablix
