// What one reply line of the two-axis controller says, as the motor
// controller component reads it: the reply code (the first four characters
// as a number, 0 when they are none), the groups it belongs to, a position
// and the stop markers.
//
//   "0001 X Position: 12345\r"      code 1, X group, X position 12345
//   "0001 X Stopped (CCW) at: 0"    code 1, X stopped at the near limit
//   "9998: 500"                     X position 500, no group
//   "9900 Two-axis ..."             both groups
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tablix {

struct MotorReply {
  int code = 0;
  bool x_group = false;
  bool y_group = false;
  bool identified = false;        // 1111: the answer to "C?"
  std::optional<std::int32_t> x;  // "0001" or "9998" with a whole number after the colon
  std::optional<std::int32_t> y;  // "0002" or "9997"
  bool x_stopped = false;         // code 1 with "(": the X move ended
  bool x_near_limit = false;      // ... with "(CCW"
  bool x_far_limit = false;       // ... with "(CW"
  bool y_stopped = false;         // code 2 with "("
};

MotorReply ParseMotorReply(std::string_view line);

// The number in an answer of an older serial controller: the whole number
// after the first "=" ("P=00012345", "B=00003"); none when there is none or
// it does not fit.
std::optional<std::int32_t> ParseSerialAnswer(std::string_view answer);

// The status of an older serial controller: bit 0 clear at the far limit,
// bit 1 clear at the near limit; an answer without a number counts as 255
// (neither).
inline constexpr std::int32_t kStepperNoStatus = 255;
inline bool StepperAtFarLimit(std::int32_t status) { return !(status & 1); }
inline bool StepperAtNearLimit(std::int32_t status) { return !(status & 2); }

}  // namespace tablix
