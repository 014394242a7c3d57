// The level table's count of a band of levels over one span, for levels that
// are the pixels themselves (level shift 0), in 256-bit vectors
// (band_span_avx2.cpp); the portable algorithm is CountSpan in
// level_table.cpp, which chooses it. Which pixels of 32 lie in the band, and
// the sum of those above it, take a few instructions per vector, where the
// compiler's own loop builds the group's mask bit by bit.
#pragma once

#include <cstdint>

#include "morvane/measure/internal/vector_targets.h"

namespace morvane::internal {

#if defined(__x86_64__)
// Adds 1 to counts[v] for each pixel v of row[first..last] with
// low <= v <= top (low <= top); returns the sum of the pixels above top.
// `tally_top` when many pixels may lie at the top (a band up to a saturated
// beam's peak): their counts are added up in vectors, where one by one each
// would wait on the last.
std::int64_t CountBandSpanAvx2(const std::int16_t* row, int first, int last, std::int16_t low, std::int16_t top,
                               std::uint32_t* counts, bool tally_top);
#endif

}  // namespace morvane::internal
