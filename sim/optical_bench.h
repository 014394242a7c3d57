// What the devices of the bench share: where the translation table stands
// (the camera rides on it, so it sets the beam widths the camera sees), how
// much the neutral-density filter wheels attenuate the beam, and whether a
// card blocks the beam (as a user blocks it for a baseline).
//
// The motor controller (motor_controller.h) moves the table and turns the
// wheels through it; until they first move they stay where the settings put
// them. A blocked beam is dark whatever the wheels do; freed, it lets
// through what the wheels let through then. Any thread may read or change them.
#pragma once

#include <atomic>

#include "sim/bench_settings.h"

namespace sim {

// The bench's largest optical density: an opaque filter, a wheel's body, a card.
inline constexpr double kDarkestDensity = 20.0;

class OpticalBench {
 public:
  explicit OpticalBench(const TableSettings& settings)
      : table_position_mm_(settings.table_position_mm), filters_(settings.attenuation) {}

  double table_position_mm() const { return table_position_mm_.load(); }
  void set_table_position_mm(double z) { table_position_mm_.store(z); }
  // Optical density in the beam; the camera sees 10^-density of the light.
  double attenuation() const { return blocked_.load() ? kDarkestDensity : filters_.load(); }
  // The filter wheels' density.
  void set_attenuation(double density) { filters_.store(density); }
  bool beam_blocked() const { return blocked_.load(); }
  void set_beam_blocked(bool blocked) { blocked_.store(blocked); }

 private:
  std::atomic<double> table_position_mm_;
  std::atomic<double> filters_;
  std::atomic<bool> blocked_{false};
};

}  // namespace sim
