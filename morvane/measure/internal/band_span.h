// The level table's count of a band of levels over one span, for levels that
// are the pixels themselves (level shift 0), in 256-bit vectors
// (band_span_avx2.cpp); the portable algorithm is CountSpan in
// level_table.cpp, which chooses it. Which pixels of 32
// lie in the band, and the sum of those above it, take a few instructions per
// vector, where the compiler's own loop builds the group's mask bit by bit.
// The levels of the pixels in the band are packed into a buffer and counted
// when it fills, over many spans at once: a loop over each group's pixels in
// the band would end where the beam's noise says, a branch the processor
// mostly gets wrong.
#pragma once

#include <cstdint>

#include "morvane/lib/vector_level.h"

namespace morvane::internal {

// Spans shorter than this are counted group by group: their few groups cost
// more to pack than the branches they save.
inline constexpr int kPackedSpan = 64;

// The levels packed so far, for `counts` at [level] for every level.
struct PackedLevels {
  // Levels held; a group is packed only with room for all 32 of its pixels.
  static constexpr int kSize = 1024;

  explicit PackedLevels(std::uint32_t* table) : counts(table) {}

  std::uint32_t* __restrict counts;
  int n = 0;
  alignas(64) std::int16_t levels[kSize];

  // Adds the levels packed to the table and empties the buffer.
  void Count() {
    // n held apart: the table's counts could be it, for all the compiler
    // knows, and read again after each.
    const int size = n;
    for (int i = 0; i < size; ++i) ++counts[levels[i]];
    n = 0;
  }
};

#if defined(__x86_64__)
// Counts each pixel v of row[first..last] with low <= v <= top (low <= top):
// packs its level, over a span of kPackedSpan pixels or more, counting the
// buffer when it fills; returns the sum of the pixels above top.
// `tally_top` when many pixels may lie at the top (a band up to a saturated
// beam's peak): their counts are added up in vectors and straight into the
// table, where one by one each would wait on the last.
std::int64_t CountBandSpanAvx2(const std::int16_t* row, int first, int last, std::int16_t low, std::int16_t top,
                               PackedLevels& packed, bool tally_top);
#endif

}  // namespace morvane::internal
