// The frame-sums pass over a run of rows of the same span at once, for levels
// that are the pixels themselves (level shift 0), in 256-bit vectors
// (frame_rows_avx2.cpp); the portable algorithm is SumSpan in frame_sums.cpp,
// which chooses it. The column tables are read and written once for the
// rows, whose 16-bit sums are widened once, where the compiler's own loop
// widens every pixel to 32 bits.
#pragma once

#include <cstdint>

#include "morvane/lib/vector_level.h"

namespace morvane::internal {

// The most rows taken at once.
inline constexpr int kWideGroupRows = 128;

// What one row of the span gives: its sum, highest and lowest level.
struct RowLevels {
  std::int32_t sum;
  std::int16_t high, low;
};

#if defined(__x86_64__)
// Adds rows[0..n-1][first..last] (1 <= n <= kWideGroupRows, first <= last)
// into columns[first..last] and their maxima into column_high; out[i] for
// each row.
void SumRowsAvx2(const std::int16_t* const* rows, int n, int first, int last, std::int32_t* columns,
                 std::int16_t* column_high, RowLevels* out);
#endif

}  // namespace morvane::internal
