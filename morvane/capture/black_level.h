// The camera's black-level DAC as the baseline calibration walks it, and the
// levels the calibrated dark frame is held to.
//
// The boards of the 700 series take DAC values 512..16383 (a smaller value
// is a nominal level that the configuration converts), and a higher value
// gives darker pixels; every other board takes 0..511, and a higher value
// gives brighter pixels. A walk never leaves the range, so every walk of the
// search ends.
//
//   const BlackDac dac = BlackDacOf(config->GetMisc());
//   black = dac.Brighter(black, -step);   // towards the dark, held to the range
#pragma once

#include "morvane/records/settings_records.h"

namespace morvane::capture {

struct BlackDac {
  int low = 0;
  int high = 511;
  int dir = 1;  // +1: a higher value gives brighter pixels
  int start = 256;

  // `black` moved by `steps` towards brighter pixels (negative: darker),
  // held to the range.
  int Brighter(int black, int steps) const;
  int darkest() const { return dir > 0 ? low : high; }
  int brightest() const { return dir > 0 ? high : low; }
};

BlackDac BlackDacOf(const MiscStruct& misc);

// The darkest pixel of the calibrated camera sits at this many counts or
// more: 2 for an 8-bit camera, 32 for a 12-bit one.
double MarginCounts(int pixel_bits);
// Above this spread between the brightest and the darkest pixel the beam is
// taken to be still on the camera: 32 counts for an 8-bit camera.
double BeamSpreadCounts(int pixel_bits);

}  // namespace morvane::capture
