// The level sample of one row's span (every fourth pixel, from a column that
// is a multiple of four): the sum of its levels per bin into the sample
// tables. The portable algorithm is SampleSpan in frame_sums.cpp; the
// 256-bit build (sample_row_avx2.cpp) takes the pixels themselves as levels
// (level shift 0). Both give the same tables, added up.
#pragma once

#include <bit>
#include <cstdint>

#include "morvane/measure/internal/frame_passes.h"
#include "morvane/lib/vector_level.h"

namespace morvane::internal {

// Rows whose levels (low..high) span fewer than this many levels are sampled
// per level: the sampled pixels of each level counted in vector lanes, rather
// than one table entry per pixel, whose updates to the few levels of a dark
// field wait on one another.
inline constexpr int kFewSampleLevels = 64;
// Or fewer than this many steps of a count apart (a dark field of whole
// counts with some noise). Rows of more levels count this many from their
// lowest in the same way (their dark pixels), and only the others one by one.
inline constexpr int kFewSampleSteps = 16;

// The step between the levels that can hold sampled pixels, from the OR of
// their differences from the lowest level: only the levels a count apart from
// the lowest when every pixel is a whole count (no correction).
inline int SampleStep(std::uint16_t apart) { return apart == 0 ? kFewSampleLevels : (apart & -apart); }
// The step is a power of two: the steps between levels a shift, where a
// division would cost a row of a dark field tens of cycles.
inline int SampleSteps(int low, int high, int step) {
  return (high - low) >> std::countr_zero(static_cast<unsigned>(step));
}
inline bool FewSampleLevels(int low, int high, int step) {
  return high - low < kFewSampleLevels || SampleSteps(low, high, step) < kFewSampleSteps;
}

// The vector builds' scalar steps. Adds `count` pixels of `level` into its
// bin of the first table; returns the sum of their levels.
inline std::int64_t AddToBin(std::int64_t (*sample)[kSampleBins], int bin, int level, std::int64_t count) {
  const std::int64_t sum = level * count;
  sample[0][bin] += sum;
  return sum;
}
// The pixels taken[at] at the bits of `above` (from taken[from]), with their
// bins in `bins`, one by one into the tables in turn (`table` the next);
// returns the sum of their levels.
inline std::int64_t AddOneByOne(std::uint64_t above, const std::int16_t* taken, const std::int32_t* bins, int from,
                                int& table, std::int64_t (*sample)[kSampleBins]) {
  std::int64_t total = 0;
  for (; above != 0; above &= above - 1) {
    const int at = from + std::countr_zero(above);
    sample[table][bins[at]] += taken[at];
    total += taken[at];
    table = (table + 1) % kSampleTables;
  }
  return total;
}

#if defined(__x86_64__)
// The sample of row[first..last], whose levels lie within low..high, added
// into the tables; returns the sum of the sampled levels.
std::int64_t SampleRowAvx2(const std::int16_t* row, int first, int last, int low, int high,
                           std::int64_t (*sample)[kSampleBins]);
#endif

}  // namespace morvane::internal
