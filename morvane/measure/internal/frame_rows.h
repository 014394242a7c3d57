// The frame-sums pass over a few rows of the same span at once, for levels
// that are the pixels themselves (level shift 0), in 512-bit vectors
// (frame_rows_avx512.cpp) or 256-bit ones (frame_rows_avx2.cpp); the portable
// algorithm is SumSpan in frame_sums.cpp, which chooses them. The column
// tables are read and written once for the rows. The 512-bit build adds two
// rows' levels into each column's 32-bit lane by one multiply-add of
// interleaved words, where the compiler's own loop widens every pixel to 32
// bits; the 256-bit build, on processors that split such vectors in halves,
// keeps 16-bit sums of a longer run of rows and widens them once.
#pragma once

#include <cstdint>

#include "morvane/measure/internal/vector_targets.h"

namespace morvane::internal {

// The most rows taken at once by the 512-bit build, and by the 256-bit one.
inline constexpr int kGroupRows = 4;
inline constexpr int kWideGroupRows = 128;

// What one row of the span gives: its sum, highest and lowest level.
struct RowLevels {
  std::int32_t sum;
  std::int16_t high, low;
};

#if defined(__x86_64__)
// Adds rows[0..n-1][first..last] (1 <= n <= kGroupRows, first <= last) into
// columns[first..last] and their maxima into column_high; out[i] for each row.
// With `dot` by VNNI's dot products, which only Avx512Dot() processors have.
void SumRowsAvx512(const std::int16_t* const* rows, int n, int first, int last, std::int32_t* columns,
                   std::int16_t* column_high, RowLevels* out, bool dot);
bool Avx512Dot();
// The same with 1 <= n <= kWideGroupRows.
void SumRowsAvx2(const std::int16_t* const* rows, int n, int first, int last, std::int32_t* columns,
                 std::int16_t* column_high, RowLevels* out);
#endif

}  // namespace morvane::internal
