// What the devices of the bench share: where the translation table stands
// (the camera rides on it, so it sets the beam widths the camera sees) and how
// much the neutral-density filter wheels attenuate the beam.
//
// This is the seam through which the motor controller, when it joins the
// bench, moves the table and turns the wheels. Until then they stay where
// the settings put them. Any thread may read or change them.
#pragma once

#include <atomic>

#include "sim/bench_settings.h"

namespace sim {

class OpticalBench {
 public:
  explicit OpticalBench(const TableSettings& settings)
      : table_position_mm_(settings.table_position_mm), attenuation_(settings.attenuation) {}

  double table_position_mm() const { return table_position_mm_.load(); }
  void set_table_position_mm(double z) { table_position_mm_.store(z); }
  // Optical density of the filters in the beam; the camera sees 10^-density of the light.
  double attenuation() const { return attenuation_.load(); }
  void set_attenuation(double density) { attenuation_.store(density); }

 private:
  std::atomic<double> table_position_mm_;
  std::atomic<double> attenuation_;
};

}  // namespace sim
