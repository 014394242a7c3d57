// The two-axis language of the motor controller (the USB form): each command
// is answered by one line of its axis's group, and a move's end by a stop line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/win/kernel/clock.h"
#include "sim/internal/motor_state.h"
#include "sim/motor_controller.h"

namespace sim {

using motor_internal::Modulo;

namespace {

// The reply codes of the two groups.
struct Codes {
  const char* name;  // "X" or "Y"
  int position;      // position and stop lines
  int done;          // a command done
  int moving;        // a move began
  int first_rate;
  int rate;
  int slope;
  int brake_hold;
  int step_size;
};
constexpr Codes kX = {"X", 1, 3, 4, 9, 13, 14, 18, 19};
constexpr Codes kY = {"Y", 2, 6, 7, 10, 15, 16, 22, 23};

std::string Line(int code, const Codes& group, const std::string& text) {
  char head[16];
  std::snprintf(head, sizeof head, "%04d %s ", code, group.name);
  return head + text;
}

int WholeOf(double value) { return static_cast<int>(std::clamp(value, -1e9, 1e9)); }

}  // namespace

void MotorController::UsbCommand(std::string_view line) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = winlayer::CurrentClock().NowMs();
  CatchUpLocked(now);
  received_.push_back({MotorFront::kUsb, std::string(line)});
  if (!powered_ || fault_ == MotorFault::kNoAnswer) return;
  UsbCommandLocked(ParseUsbCommand(line), now);
  PublishLocked(now);
}

void MotorController::UsbCommandLocked(const sim::UsbCommand& command, std::uint64_t now) {
  const Codes& g = command.axis == MotorAxis::kY ? kY : kX;
  const int value = command.number ? WholeOf(*command.number) : 0;
  switch (command.verb) {
    case UsbVerb::kInit:
      SayLocked(Line(g.done, g, "Initialised"));
      return;
    case UsbVerb::kMode:
      SayLocked(Line(g.done, g, "Mode " + command.word));
      return;
    case UsbVerb::kBraking:
      if (!command.query) axis(command.axis).braking = value != 0;
      SayLocked(Line(g.done, g, std::string("Braking ") + (axis(command.axis).braking ? "1" : "0")));
      return;
    case UsbVerb::kBrakeHold:
      if (!command.query) axis(command.axis).brake_hold = value;
      SayLocked(Line(g.brake_hold, g, "Brake hold: " + std::to_string(axis(command.axis).brake_hold)));
      return;
    case UsbVerb::kFirstRate:
      if (!command.query) axis(command.axis).first_rate = std::clamp(value, 1, 1000000);
      SayLocked(Line(g.first_rate, g, "First rate: " + std::to_string(axis(command.axis).first_rate)));
      return;
    case UsbVerb::kRate:
      if (!command.query) axis(command.axis).rate = std::clamp(value, 1, 1000000);
      SayLocked(Line(g.rate, g, "Rate: " + std::to_string(axis(command.axis).rate)));
      return;
    case UsbVerb::kSlope: {
      if (!command.query) axis(command.axis).slope = std::clamp(*command.number, 0.001, 1000.0);
      char text[48];
      std::snprintf(text, sizeof text, "Slope: %.2f", axis(command.axis).slope);
      SayLocked(Line(g.slope, g, text));
      return;
    }
    case UsbVerb::kStepSize:
      if (!command.query) axis(command.axis).step_size = std::clamp(value, 0, 1000000);
      SayLocked(Line(g.step_size, g, "Step size: " + std::to_string(axis(command.axis).step_size)));
      return;
    case UsbVerb::kPosition: {
      Axis& a = axis(command.axis);
      if (!command.query) {
        const std::int64_t physical = a.move && !a.stuck ? a.move->PositionAt(now) : a.physical;
        a.offset = Modulo(value, kCounterSpan) - physical;
      }
      SayLocked(Line(g.position, g, "Position: " + std::to_string(CounterLocked(command.axis, now))));
      return;
    }
    case UsbVerb::kHalt:
      if (axis(command.axis).move) {
        HaltLocked(command.axis, now, true);
      } else {
        SayLocked(Line(g.done, g, "Halted"));
      }
      return;
    case UsbVerb::kGo:
      UsbGoLocked(command, now);
      return;
    case UsbVerb::kStepClockwise:
    case UsbVerb::kStepCounterClockwise: {
      const std::int64_t n = y_->step_size;
      const bool cw = command.verb == UsbVerb::kStepClockwise;
      SayLocked(Line(g.moving, g,
                     std::string(cw ? "Stepping clockwise: " : "Stepping counter-clockwise: ") + std::to_string(n)));
      StartMoveLocked(MotorAxis::kY, cw ? n : -n, Stop::kTarget, now);
      return;
    }
    case UsbVerb::kType:
      SayLocked(std::to_string(settings_.motor.type) + " Two-axis motor controller");
      return;
    case UsbVerb::kIdentify:
      SayLocked("1111 Quorveld motor controller");
      return;
    case UsbVerb::kStopReader:
      return;
    case UsbVerb::kUnknown:
      SayLocked("9000 Error: unknown command");
      return;
  }
}

// "GYH" homes the wheel axis; the table goes to its far ("GXC") or near
// ("GXCC") limit or to a counter value.
void MotorController::UsbGoLocked(const sim::UsbCommand& command, std::uint64_t now) {
  const Codes& g = command.axis == MotorAxis::kY ? kY : kX;
  const int value = command.number ? WholeOf(*command.number) : 0;
  if (command.axis == MotorAxis::kY) {
    const std::int64_t a = y_->physical;
    const std::int64_t steps = Modulo(wheel_b_ - a, turn_) + Modulo(-wheel_b_, turn_);
    SayLocked(Line(g.moving, g, "Homing"));
    StartMoveLocked(MotorAxis::kY, steps, Stop::kHome, now);
    return;
  }
  if (command.word == "C") {
    SayLocked(Line(g.moving, g, "Moving to: far limit"));
    StartTableMoveLocked(table_length_, now);
  } else if (command.word == "CC") {
    SayLocked(Line(g.moving, g, "Moving to: near limit"));
    StartTableMoveLocked(0, now);
  } else {
    // The counter wraps at 2^24: the target is the nearest step with that count.
    const std::int64_t counter = CounterLocked(MotorAxis::kX, now);
    std::int64_t delta = Modulo(value - counter, kCounterSpan);
    if (delta >= kCounterSpan / 2) delta -= kCounterSpan;
    const std::int64_t here = x_->move && !x_->stuck ? x_->move->PositionAt(now) : x_->physical;
    SayLocked(Line(g.moving, g, "Moving to: " + std::to_string(Modulo(value, kCounterSpan))));
    StartTableMoveLocked(here + delta, now);
  }
}

}  // namespace sim
