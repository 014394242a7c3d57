// The single-axis language of the older serial controllers, one per axis:
// silent but for its two queries, CTS off while its axis moves, commands held
// while it moves, reset by an RTS pulse and stopped by raising DTR.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/win/kernel/clock.h"
#include "sim/internal/motor_state.h"
#include "sim/motor_controller.h"

namespace sim {

using motor_internal::Modulo;

namespace {

constexpr std::size_t kLongestLine = 64;  // a longer line is noise: it is dropped

std::uint64_t NowMs() { return winlayer::CurrentClock().NowMs(); }

}  // namespace

void MotorController::SerialBytes(MotorAxis which, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = NowMs();
  CatchUpLocked(now);
  Serial& serial = which == MotorAxis::kX ? *serial_x_ : *serial_y_;
  const MotorFront front = which == MotorAxis::kX ? MotorFront::kSerialX : MotorFront::kSerialY;
  for (char c : bytes) {
    if (c != '\r') {
      if (c != '\n' && serial.partial.size() < kLongestLine) serial.partial += c;
      continue;
    }
    const std::string line = std::exchange(serial.partial, {});
    received_.push_back({front, line + "\r"});
    if (!powered_ || fault_ == MotorFault::kNoAnswer) continue;
    if (axis(which).move) {
      serial.held.push_back(line);  // CTS is off: the line waits in the port
    } else {
      SerialLineLocked(which, line, now);
    }
  }
  PublishLocked(now);
}

void MotorController::SerialLineLocked(MotorAxis which, std::string_view line, std::uint64_t now) {
  Axis& a = axis(which);
  Serial& serial = which == MotorAxis::kX ? *serial_x_ : *serial_y_;
  const SerialCommand command = ParseSerialCommand(line);
  const long n = command.number;
  switch (command.verb) {
    case SerialVerb::kClockwise:
    case SerialVerb::kCounterClockwise:
      serial.clockwise = command.verb == SerialVerb::kClockwise;
      return;
    case SerialVerb::kContinuous:
      serial.continuous = true;
      return;
    case SerialVerb::kSteps:
      serial.continuous = false;
      serial.steps = std::clamp<long>(n, 0, 1000000000);
      return;
    case SerialVerb::kFirstRate:
      a.first_rate = static_cast<int>(std::clamp<long>(n, 1, 10000)) * 100;
      return;
    case SerialVerb::kRate:
      a.rate = static_cast<int>(std::clamp<long>(n, 1, 10000)) * 100;
      return;
    case SerialVerb::kSlope:
      a.slope = static_cast<double>(std::clamp<long>(n, 1, 10000)) * 0.1;
      return;
    case SerialVerb::kSetPosition:
      a.offset = Modulo(n, kCounterSpan) - a.physical;
      return;
    case SerialVerb::kAskPosition: {
      char reply[16];
      std::snprintf(reply, sizeof reply, "P=%08u\r", CounterLocked(which, now));
      SaySerialLocked(which, reply);
      return;
    }
    case SerialVerb::kAskUserBits: {
      // Four digits and a line end. A controller reset and not yet set up
      // answers its reset word, 0025, which is how a search knows it; set
      // up, it gives its switches, active low: a bit is clear while its
      // switch is pressed. The wheels have none.
      unsigned bits = 3;
      if (which == MotorAxis::kX && a.physical >= table_length_) bits &= ~1u;
      if (which == MotorAxis::kX && a.physical <= 0) bits &= ~2u;
      if (!serial.set_up) bits = 25;
      char reply[16];
      std::snprintf(reply, sizeof reply, "B=%04u\r\n", bits);
      SaySerialLocked(which, reply);
      return;
    }
    case SerialVerb::kGoTo: {
      std::int64_t delta = Modulo(n - CounterLocked(which, now), kCounterSpan);
      if (delta >= kCounterSpan / 2) delta -= kCounterSpan;
      if (which == MotorAxis::kX) {
        StartTableMoveLocked(a.physical + delta, now);
      } else {
        StartMoveLocked(which, delta, Stop::kTarget, now);
      }
      return;
    }
    case SerialVerb::kGo:
      if (which == MotorAxis::kX) {
        const std::int64_t target = serial.continuous ? (serial.clockwise ? table_length_ : 0)
                                                      : a.physical + (serial.clockwise ? serial.steps : -serial.steps);
        StartTableMoveLocked(target, now);
      } else if (!serial.continuous) {
        StartMoveLocked(which, serial.clockwise ? serial.steps : -serial.steps, Stop::kTarget, now);
      }
      return;
    case SerialVerb::kHome:
      if (which == MotorAxis::kY) {
        const std::int64_t steps = Modulo(wheel_b_ - a.physical, turn_) + Modulo(-wheel_b_, turn_);
        StartMoveLocked(which, steps, Stop::kHome, now);
      }
      return;
    case SerialVerb::kSetUp:
      serial.set_up = true;
      return;
    case SerialVerb::kUnknown:
      return;
  }
}

void MotorController::SerialReset(MotorAxis which) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = NowMs();
  CatchUpLocked(now);
  received_.push_back({which == MotorAxis::kX ? MotorFront::kSerialX : MotorFront::kSerialY, "(reset)"});
  if (!powered_ || fault_ == MotorFault::kNoAnswer) return;
  HaltLocked(which, now, false);
  (which == MotorAxis::kX ? serial_x_ : serial_y_)->Reset();
  Axis& a = axis(which);
  const std::int64_t offset = a.offset;
  a.SwitchOn();
  a.offset = offset;  // a reset keeps the count
  ShowLinesLocked();
  PublishLocked(now);
}

void MotorController::SerialStop(MotorAxis which) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = NowMs();
  CatchUpLocked(now);
  received_.push_back({which == MotorAxis::kX ? MotorFront::kSerialX : MotorFront::kSerialY, "(stop)"});
  if (!powered_ || fault_ == MotorFault::kNoAnswer) return;
  HaltLocked(which, now, false);
  (which == MotorAxis::kX ? serial_x_ : serial_y_)->held.clear();
  PublishLocked(now);
}

}  // namespace sim
