// The clipped sums of spans without the unweighted moments, for levels that
// are the pixels themselves (level shift 0), in 256-bit vectors
// (clip_span_avx2.cpp); the portable algorithm is SumSpanFrom in
// clip_sums.cpp, which chooses it. A pixel's level and
// its column in the block, multiplied and added in pairs into 32-bit lanes,
// cost one instruction per vector, where the compiler's own vectorisation
// widens every pixel to 32 bits and multiplies in 32 bits.
#pragma once

#include <cstdint>

#include "morvane/lib/vector_level.h"

namespace morvane::internal {

// One row's span for the clipped sums of several rows: columns first..last
// (first <= last) of `row`, which is row y of the frame.
struct ClipRow {
  const std::int16_t* row;
  int first, last;
  int y;
};

// The pixels of the rows' spans at or above a level: their count, the sum of
// their levels, of level times x and of level times y (exact). Rows are taken
// several at a time so that only each row's sum of levels is added up across
// the vector per row; the rest stays in the lanes over the rows.
struct ClipRowSums {
  std::int64_t n = 0;
  std::int64_t e = 0;
  std::int64_t ex = 0;
  std::int64_t ey = 0;
};

// The pixels of row[first..last] at one level: their count and the sum of
// their columns.
struct LevelAt {
  std::int64_t n = 0;
  std::int64_t x = 0;
};

#if defined(__x86_64__)
// LevelAt in 256-bit vectors: a compare, a count and a running sum of the
// counts per vector, which read the row at load speed.
LevelAt LevelAtAvx2(const std::int16_t* row, int first, int last, std::int16_t level);
ClipRowSums ClipRowsAvx2(const ClipRow* rows, int count, std::int16_t level);
#endif

}  // namespace morvane::internal
