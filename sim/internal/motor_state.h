// The motor controller's inner state (motor_controller.h), shared by its
// files: the axes, the serial forms, the power-on settings and the geometry of
// the table and the wheels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/motor_controller.h"

namespace sim {

// What the commands set on one axis, with the values the controller has when
// it is switched on.
struct MotorController::Axis {
  MotorAxis which = MotorAxis::kX;
  std::int64_t physical = 0;  // steps: the table from its near limit, the wheel motor clockwise from home
  std::int64_t offset = 0;    // counter = physical + offset, modulo 2^24
  int first_rate = 22;        // steps per second
  int rate = 550;
  double slope = 1.0;  // × 1000 steps per second squared
  int brake_hold = 0;
  bool braking = false;
  int step_size = 0;
  std::optional<MoveProfile> move;  // the move under way
  Stop at_end = Stop::kTarget;
  bool stuck = false;  // the move under way never ends

  MotorSpeed speed() const {
    return MotorSpeed{static_cast<double>(first_rate), static_cast<double>(rate), slope * 1000.0};
  }
  void SwitchOn() {
    first_rate = which == MotorAxis::kX ? 22 : 60;
    rate = which == MotorAxis::kX ? 550 : 120;
    slope = which == MotorAxis::kX ? 1.0 : 0.5;
    brake_hold = 0;
    braking = false;
    step_size = 0;
    offset = -physical;  // the counter starts at 0
  }
};

// One single-axis serial controller.
struct MotorController::Serial {
  MotorListener* listener = nullptr;
  std::string partial;            // bytes of a line not yet ended
  std::vector<std::string> held;  // lines that came while the axis moved
  bool clockwise = true;
  bool continuous = false;
  long steps = 0;
  bool set_up = false;  // told its mode ("O", "/B") since its last reset

  void Reset() {
    set_up = false;
    held.clear();
    partial.clear();
    clockwise = true;
    continuous = false;
    steps = 0;
  }
};

namespace motor_internal {

inline std::int64_t Modulo(std::int64_t value, std::int64_t span) {
  const std::int64_t r = value % span;
  return r < 0 ? r + span : r;
}

// The reply with every character but the line ends replaced by punctuation:
// garbage of the same length in which no number or marker survives.
std::string Garble(std::string_view text);

}  // namespace motor_internal
}  // namespace sim
