// Searches along a profile (kProfileBins bins): the knife-edge crossings of
// two levels and the half widths of a slit about a centre bin. No search
// leaves the profile; the slit stays on the frame's lines.
#pragma once

#include "components/display/results/profiles.h"

namespace components::display {

// Where the running sum over `bins` (the lines through the frame) reaches
// `low` and then `high`, each interpolated linearly inside the bin that
// reaches it. A level never reached there gives the far edge of the last of
// them; one reached before the search for it starts (a low level at or
// below 0) gives the start of the bin the search starts from.
struct KnifeCrossings {
  double low = 0.0, high = 0.0;
};
KnifeCrossings FindKnifeCrossings(const double profile[kProfileBins], double low, double high, ProfileBins bins);

// The distance from the centroid (lying `fraction` of a bin into the centre
// bin, counted in the search's direction) at which a slit growing one bin at
// a time holds `target`: +1 searches upwards, -1 downwards. The slit grows
// no further than `bins`, the lines through the frame: a target not reached
// there gives the distance to the far edge of the last of them.
double SlitHalfWidth(const double profile[kProfileBins], ProfileBins bins, int centre_bin, double fraction,
                     double target, int direction);

}  // namespace components::display
