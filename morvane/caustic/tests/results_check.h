// Checks on a whole M2 results record for the caustic fit's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "morvane/records/results_records.h"

namespace testing_m2 {

// Every double of the record is a finite number.
inline void ExpectFinite(const M2ResultsStruct& r) {
  // The loop covers only what is listed here, so a double added to the record goes unchecked until
  // its address joins the list. The order also gives the index in a failure message: 0 is
  // Artificial.WaistWidth.x, 16 is Laser.WaistWidth.x and 33 is M2RealTime.y.
  const double* fields[] = {
      &r.Artificial.WaistWidth.x,
      &r.Artificial.WaistWidth.y,
      &r.Artificial.Divergence.x,
      &r.Artificial.Divergence.y,
      &r.Artificial.WaistLocation.x,
      &r.Artificial.WaistLocation.y,
      &r.Artificial.FocalBeamWidth.x,
      &r.Artificial.FocalBeamWidth.y,
      &r.Artificial.Rayleigh.x,
      &r.Artificial.Rayleigh.y,
      &r.Artificial.M2.x,
      &r.Artificial.M2.y,
      &r.Artificial.BPP.x,
      &r.Artificial.BPP.y,
      &r.Artificial.Astigmatism,
      &r.Artificial.Asymmetry,
      &r.Laser.WaistWidth.x,
      &r.Laser.WaistWidth.y,
      &r.Laser.Divergence.x,
      &r.Laser.Divergence.y,
      &r.Laser.WaistLocation.x,
      &r.Laser.WaistLocation.y,
      &r.Laser.Rayleigh.x,
      &r.Laser.Rayleigh.y,
      &r.Laser.M2.x,
      &r.Laser.M2.y,
      &r.Laser.BPP.x,
      &r.Laser.BPP.y,
      &r.Laser.Astigmatism,
      &r.Laser.Asymmetry,
      &r.DivergenceRealTime.x,
      &r.DivergenceRealTime.y,
      &r.M2RealTime.x,
      &r.M2RealTime.y,
  };
  int index = 0;
  for (const double* field : fields) {
    double value;
    // A packed member may lie at an address not aligned for a double, so its bytes are copied
    // instead of being read through the pointer.
    std::memcpy(&value, field, sizeof value);  // fields of a packed record
    // A failed EXPECT does not end the loop, so one run reports every bad field.
    EXPECT_TRUE(std::isfinite(value)) << "field " << index << " is " << value;
    ++index;
  }
}

}  // namespace testing_m2
