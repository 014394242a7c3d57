// How a stepper motor of the bench moves: from a start position it speeds up
// from its start rate to its run rate with a constant acceleration, runs,
// and slows down the same way, so that it stands exactly at the end of the
// travel (a short travel never reaches the run rate). Rates are steps per
// second, the acceleration steps per second squared; times are milliseconds
// of the platform clock.
#pragma once

#include <cstdint>

namespace sim {

struct MotorSpeed {
  double start = 100.0;       // steps per second at the first and the last step
  double run = 1000.0;        // steps per second between the ramps (taken as start when lower)
  double acceleration = 1e4;  // steps per second squared on the ramps
};

class MoveProfile {
 public:
  MoveProfile() = default;
  // A move of `steps` (negative: backwards) from `from`, started at `start_ms`.
  MoveProfile(std::int64_t from, std::int64_t steps, const MotorSpeed& speed, std::uint64_t start_ms);

  // Where the motor stands at `now_ms` (whole steps, towards the start).
  std::int64_t PositionAt(std::uint64_t now_ms) const;
  // When it stands at the end of its travel.
  std::uint64_t end_ms() const { return end_ms_; }
  std::int64_t from() const { return from_; }
  std::int64_t to() const { return from_ + steps_; }

 private:
  // Steps covered after `t` seconds.
  double Covered(double t) const;

  std::int64_t from_ = 0;
  std::int64_t steps_ = 0;
  std::uint64_t start_ms_ = 0;
  std::uint64_t end_ms_ = 0;
  double v0_ = 1.0;    // start rate
  double peak_ = 1.0;  // highest rate reached
  double a_ = 1.0;
  double ramp_s_ = 0;  // length of each ramp, seconds
  double cruise_s_ = 0;
};

}  // namespace sim
