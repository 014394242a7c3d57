// The scans of the ND list that the neutral-density setting makes, held to
// the list's 64 entries: the next entry with another attenuation in either
// direction, the bounds of the search around an entry, and the best of the
// peaks the search measured.
//
//   std::optional<int> darker = morvane::m2::NextDifferentND(m2, index);  // none: the end of the wheels
//   const morvane::m2::NDBounds bounds = morvane::m2::SearchBounds(m2, index);
#pragma once

#include <array>
#include <optional>

#include "morvane/m2/axes/nd_list.h"
#include "morvane/records/settings_m2.h"

namespace morvane::m2 {

// The band the peak is brought into: 50..90 % of the usable range (the
// frame's number of pixel values less its calibration level when that is
// positive), both ends inside, with 30 % as the lower limit of a second
// choice.
struct PeakBand {
  int max_pixel = 0;
  double low_low = 0;
  double low = 0;
  double high = 0;
  bool TooLow(double peak) const { return peak < low; }
  bool TooHigh(double peak) const { return peak > high; }
};
PeakBand PeakBandOf(int pixelValues, int ac);

// The ND value of entry `index` (0 for an index outside the list).
int NDValueAt(const M2Struct& m2, int index);

// The first entry after `index` whose value differs from entry `index`'s;
// none at the end of the list.
std::optional<int> NextDifferentND(const M2Struct& m2, int index);
// The nearest entry before `index` whose value differs; none below entry 0.
std::optional<int> PreviousDifferentND(const M2Struct& m2, int index);

// The search around entry `index`, exclusive at both ends: `low` one entry
// below the second lower value (or 0, or -1 from entry 0), `high` one entry
// above the second higher value, stopping before a blocking entry (ND 99 or
// more) and at the end of the list (64).
struct NDBounds {
  int low = -1;
  int high = kNDEntries;
};
NDBounds SearchBounds(const M2Struct& m2, int index);

// The peak measured with each entry the search tried; 0 for the others.
using PeakList = std::array<double, kNDEntries>;

// The entry to keep after a search that reached no band, among the entries
// strictly inside `bounds`: the brightest inside the band (low..high), else
// the brightest in low-low..low, each with `in_band` set; else the brightest
// below low-low, starting from `index`, with `in_band` clear. Peaks above
// the band never count.
struct BestND {
  int index = 0;
  bool in_band = false;  // in the band or the 30..50 % range
  bool low_range = false;
};
BestND ChooseBestND(const PeakList& peaks, NDBounds bounds, int index, double lowLow, double low, double high);

}  // namespace morvane::m2
