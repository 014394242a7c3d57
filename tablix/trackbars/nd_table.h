// The 64 pairs of the two wheels' slot densities, from the densest (entry 0)
// to the clearest (entry 63). A pair above density 10 is opaque (100, no
// transmission); among equal transmissions the later-built pair comes first.
//
// Densities are held in hundredths, the settings' own unit: a pair's sum is
// rounded to 0.01 (0.15 + 2.30 is 2.4499999999999997 in binary, and is
// density 2.45), and densities are compared in whole hundredths.
#pragma once

#include <array>
#include <cstdint>

#include "tablix/trackbars/stage_errors.h"

namespace tablix {

// A density in whole hundredths, to the nearest (a typed 2.45 is 245).
inline std::int64_t Hundredths(double density) { return static_cast<std::int64_t>(density * 100 + 0.5); }

std::array<NDCombined, 64> BuildNDCombinations(const std::array<double, 8>& wheel_a,
                                               const std::array<double, 8>& wheel_b);

}  // namespace tablix
