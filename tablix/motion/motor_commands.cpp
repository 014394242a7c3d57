/*
 * Turns each command and its value into one text line ended by a carriage return, ready to be
 * written to the controller; GoX(1200) gives "GX1200\r". Nothing is sent or range-checked here.
 */
#include "tablix/motion/motor_commands.h"

#include <cstdio>

namespace tablix {
namespace {

std::string Line(const char* head, std::int32_t value) { return head + std::to_string(value) + "\r"; }

}  // namespace

std::string GoX(std::int32_t steps) { return Line("GX", steps); }
std::string CountX(std::int32_t steps) { return Line("ATX", steps); }
std::string FirstRateX(std::int32_t rate) { return Line("FX", rate); }
std::string RateX(std::int32_t rate) { return Line("RX", rate); }
std::string BrakeHoldX(std::int32_t hold) { return Line("BHX", hold); }

std::string SlopeX(double slope) {
  char number[32];
  // %g keeps six significant digits and drops trailing zeros: 0.5 gives "SX0.5\r" and 1.0 gives
  // "SX1\r".
  std::snprintf(number, sizeof number, "%g", slope);
  return std::string("SX") + number + "\r";
}

std::string FirstRateY(std::int32_t rate) { return Line("FY", rate); }
// Built by hand because this line has a blank before the carriage return: 50 gives "RY50 \r".
std::string RateY(std::int32_t rate) { return "RY" + std::to_string(rate) + " \r"; }
std::string StepSizeY(std::int32_t steps) { return Line("STY", steps); }

// These heads name no axis and end in a blank, so StepperMoveTo(-200) gives "P -200\r".
std::string StepperCount(std::int32_t steps) { return Line("A ", steps); }
std::string StepperMoveTo(std::int32_t steps) { return Line("P ", steps); }
std::string StepperRate(std::int32_t rate) { return Line("R ", rate); }
std::string StepperFirstRate(std::int32_t rate) { return Line("F ", rate); }
std::string StepperSlope(std::int32_t slope) { return Line("S ", slope); }
std::string StepperSteps(std::int32_t steps) { return Line("N ", steps); }

}  // namespace tablix
