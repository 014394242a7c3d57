// The 64 pairs of the two wheels' slot densities, from the densest (entry 0)
// to the clearest (entry 63). A pair above density 10 is opaque (100, no
// transmission); among equal transmissions the later-built pair comes first.
#pragma once

#include <array>

#include "tablix/trackbars/stage_errors.h"

namespace tablix {

std::array<NDCombined, 64> BuildNDCombinations(const std::array<double, 8>& wheel_a,
                                               const std::array<double, 8>& wheel_b);

}  // namespace tablix
