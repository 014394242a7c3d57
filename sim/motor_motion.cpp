#include "sim/motor_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sim {

MoveProfile::MoveProfile(std::int64_t from, std::int64_t steps, const MotorSpeed& speed, std::uint64_t start_ms)
    : from_(from), steps_(steps), start_ms_(start_ms) {
  v0_ = std::max(speed.start, 1.0);
  a_ = std::max(speed.acceleration, 1.0);
  const double run = std::max(speed.run, v0_);
  const double d = static_cast<double>(std::llabs(steps));
  // Each ramp from v0 to v covers (v² - v0²) / 2a.
  const double full_ramp = (run * run - v0_ * v0_) / (2 * a_);
  if (2 * full_ramp >= d) {
    peak_ = std::sqrt(v0_ * v0_ + a_ * d);
    cruise_s_ = 0;
  } else {
    peak_ = run;
    cruise_s_ = (d - 2 * full_ramp) / run;
  }
  ramp_s_ = (peak_ - v0_) / a_;
  // Rounded up to the millisecond, not past it for a sum that is whole but for rounding.
  end_ms_ = start_ms + static_cast<std::uint64_t>(std::ceil((2 * ramp_s_ + cruise_s_) * 1000.0 - 1e-6));
}

double MoveProfile::Covered(double t) const {
  const double ramp_steps = (v0_ + peak_) / 2 * ramp_s_;
  if (t <= ramp_s_) return v0_ * t + a_ * t * t / 2;
  if (t <= ramp_s_ + cruise_s_) return ramp_steps + peak_ * (t - ramp_s_);
  const double down = std::min(t - ramp_s_ - cruise_s_, ramp_s_);
  return ramp_steps + peak_ * cruise_s_ + peak_ * down - a_ * down * down / 2;
}

std::int64_t MoveProfile::PositionAt(std::uint64_t now_ms) const {
  if (now_ms >= end_ms_) return to();
  if (now_ms <= start_ms_) return from_;
  const double d = static_cast<double>(std::llabs(steps_));
  const double covered = std::min(Covered(static_cast<double>(now_ms - start_ms_) / 1000.0), d);
  const auto whole = static_cast<std::int64_t>(covered);
  return steps_ < 0 ? from_ - whole : from_ + whole;
}

}  // namespace sim
