// The two command languages the bench's motor controller understands, read
// from one command line each (without its line end). Both come from outside
// the bench (a program's device handle, a serial port), so anything may
// arrive: a line that is not a command reads as kUnknown.
//
// The two-axis language (the USB controller, through the Motor1 and vantrel
// libraries): a mnemonic naming the axis, then an argument, with or without a
// blank between them ("GX 1200", "GX1200", "GX C", "GXCC", "SY0.5", "RY120 "):
//
//   IX IY            initialise the axis           MX T, MY R   motor mode
//   BX b, BY b       braking on (1) or off (0)     BHX n, BHY n brake hold
//   FX n, FY n       start (first) rate            RX n, RY n   run rate
//   SX r, SY r       acceleration slope            HX, HY       halt
//   GX n             go to step n                  GX C, GX CC  go to the far (clockwise) or near limit
//   GY H             home the wheels               STY n        step size for SYC and SYCC
//   SYC, SYCC        step Y clockwise, counter-clockwise
//   ATX n, ATY n     set the position counter      ATX?, ATY?   ask for it
//   FX?, RX?, ...    ask for a setting             T?           controller type
//   C?               identify                      C            (a transport stopping its reader: ignored)
//
// The single-axis language of the older serial controllers (one per axis and
// port; blanks as shown):
//
//   P n     go to step n            + / -   choose clockwise / counter-clockwise
//   C       choose a continuous run (to the limit)      N n   choose a run of n steps
//   G       go as chosen            F n, R n, S n   start rate, run rate, slope
//   A n     set the position counter      ? P, ? B   ask for the position, the user bits
//   /H n    home                    O ..., /B n      output and interface set-up (accepted)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class MotorAxis { kX, kY, kNone };

enum class UsbVerb {
  kInit,
  kMode,
  kBraking,
  kBrakeHold,
  kFirstRate,
  kRate,
  kSlope,
  kGo,
  kHalt,
  kPosition,
  kStepSize,
  kStepClockwise,
  kStepCounterClockwise,
  kType,
  kIdentify,
  kStopReader,
  kUnknown,
};

struct UsbCommand {
  UsbVerb verb = UsbVerb::kUnknown;
  MotorAxis axis = MotorAxis::kNone;
  bool query = false;            // "?" instead of a value
  std::optional<double> number;  // a numeric argument
  std::string word;              // a word argument: the mode letter, "C", "CC" or "H" of a go
};

UsbCommand ParseUsbCommand(std::string_view line);

enum class SerialVerb {
  kGoTo,
  kClockwise,
  kCounterClockwise,
  kContinuous,
  kSteps,
  kGo,
  kFirstRate,
  kRate,
  kSlope,
  kSetPosition,
  kAskPosition,
  kAskUserBits,
  kHome,
  kSetUp,
  kUnknown,
};

struct SerialCommand {
  SerialVerb verb = SerialVerb::kUnknown;
  long number = 0;
};

SerialCommand ParseSerialCommand(std::string_view line);

}  // namespace sim
