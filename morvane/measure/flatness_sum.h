// The sum behind the top hat's flatness factor: over the levels in order, the
// mean fraction of the energy at or above each level and the next.
#pragma once

#include <cstdint>

namespace morvane {

// With ef_0 = trunc(E) and ef_(i+1) = ef_i - i * counts[i], the sum for
// i = 0 .. P - 1, added in that order, of (ef_i + ef_(i+1)) / E * 0.5, each
// term rounded as written. `counts` holds the levels 0 .. table_levels - 1
// (at most 32768); the levels beyond hold no pixels.
double LevelFractionSum(const std::uint32_t* counts, int table_levels, int P, double E);

}  // namespace morvane
