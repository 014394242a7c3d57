// The command lines Tablix writes to its motor controllers, beside the parser
// of what they answer (motor_reply.h). Two languages:
// - the two-axis controller's, through TMotor1 (USB or its serial port):
//   axis X is the translation table, axis Y the two filter wheels;
// - the older serial stepper controllers', one controller per axis and port.
// Every line ends in "\r"; a few carry a blank the controllers expect, kept
// as they are.
//
//   motor->WriteSome(GoX(1200));           // "GX1200\r"
//   WritePort(handle, kStepperAskStatus, true);
#pragma once

#include <cstdint>
#include <string>

namespace tablix {

// --- The two-axis controller ---
inline constexpr char kIdentify[] = "C?\r";    // answered with reply code 1111
inline constexpr char kReaderStop[] = "C\r";   // a USB transport's last line to its reader
inline constexpr char kAskType[] = "T?\r";     // the answer holds "Slow" for the slow variants
inline constexpr char kTableMode[] = "MXT\r";  // axis X's motor mode, first of the table's set-up
inline constexpr char kWheelMode[] = "MYR\r";  // axis Y's motor mode, first of the wheels' set-up

// Axis X, the table.
inline constexpr char kHaltX[] = "HX\r";
inline constexpr char kRunXToFarLimit[] = "GXC\r";
inline constexpr char kRunXToNearLimit[] = "GXCC\r";
inline constexpr char kAskX[] = "ATX?\r";  // answered by a position reply
// The counter of a slow table at its far limit (with its blank).
inline constexpr char kSlowTableFarCount[] = "ATX 100000\r";
std::string GoX(std::int32_t steps);        // "GX<steps>": moves to that step
std::string CountX(std::int32_t steps);     // "ATX<steps>": sets the position counter
std::string FirstRateX(std::int32_t rate);  // "FX<rate>"
std::string RateX(std::int32_t rate);       // "RX<rate>"
std::string SlopeX(double slope);           // "SX<slope>", the shortest form of the number
std::string BrakeHoldX(std::int32_t hold);  // "BHX<hold>"

// Axis Y, the wheels.
inline constexpr char kHaltY[] = "HY\r";
inline constexpr char kHomeY[] = "GYH\r";
inline constexpr char kSlopeY[] = "SY0.5\r";
inline constexpr char kBrakeOffY[] = "BY0\r";
inline constexpr char kStepYClockwise[] = "SYC\r";  // by the step size StepSizeY set
inline constexpr char kStepYCounterClockwise[] = "SYCC\r";
inline constexpr char kZeroY[] = "ATY0\r";  // the position counter := 0
std::string FirstRateY(std::int32_t rate);  // "FY<rate>"
std::string RateY(std::int32_t rate);       // "RY<rate> \r", with a blank before the line end
std::string StepSizeY(std::int32_t steps);  // "STY<steps>"

// --- The older serial stepper controllers ---
// Written in this order after the reset pulse.
inline constexpr const char* kStepperInit[] = {"O 0A0h\r", "/B 5\r"};
// The status, read by StepperAtFarLimit and StepperAtNearLimit; a controller
// answers "B=0025" to the search.
inline constexpr char kStepperAskStatus[] = "? B\r";
inline constexpr int kStepperStatusBytes = 8;
// The position in steps, after "=".
inline constexpr char kStepperAskPosition[] = "? P\r";
inline constexpr int kStepperPositionBytes = 11;
inline constexpr char kStepperForward[] = "+\r";     // towards the far end
inline constexpr char kStepperBack[] = "-\r";        // towards the near end
inline constexpr char kStepperContinuous[] = "C\r";  // the next "G" runs to the limit
inline constexpr char kStepperGo[] = "G\r";          // starts the prepared move
inline constexpr char kStepperHome[] = "/H 1\r";
std::string StepperCount(std::int32_t steps);     // "A <steps>": sets the position counter
std::string StepperMoveTo(std::int32_t steps);    // "P <steps>": moves there
std::string StepperRate(std::int32_t rate);       // "R <rate>": running rate
std::string StepperFirstRate(std::int32_t rate);  // "F <rate>": start rate
std::string StepperSlope(std::int32_t slope);     // "S <slope>"
std::string StepperSteps(std::int32_t steps);     // "N <steps>" for the next "G"

}  // namespace tablix
