// The level sample of a row in 256-bit vectors: the sampled pixels gathered
// 16 at a time, each level of the few that a dark field uses counted by a
// compare over all of them, and only the pixels above those put one by one
// into the tables.
#include <algorithm>
#include <bit>

#include "morvane/measure/internal/lanes.h"
#include "morvane/measure/internal/sample_row.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {
namespace {

MORVANE_TARGET_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
MORVANE_TARGET_AVX2 inline void Store(void* p, __m256i v) { _mm256_store_si256(static_cast<__m256i*>(p), v); }

// The first pixel of each group of four in 64 pixels from `p`, in some order
// (the sample is a sum).
MORVANE_TARGET_AVX2 inline __m256i EveryFourth(const std::int16_t* p) {
  const __m256i first = _mm256_set1_epi64x(0xffff);
  const __m256i a = _mm256_packus_epi32(_mm256_and_si256(Load(p), first), _mm256_and_si256(Load(p + 16), first));
  const __m256i b = _mm256_packus_epi32(_mm256_and_si256(Load(p + 32), first), _mm256_and_si256(Load(p + 48), first));
  return _mm256_packus_epi32(a, b);
}

// Each pixel's steps from the lowest level, at most 255.
MORVANE_TARGET_AVX2 inline __m256i Steps(const std::int16_t* p, __m256i lowest, __m128i shift) {
  return _mm256_min_epu16(_mm256_srl_epi16(_mm256_sub_epi16(Load(p), lowest), shift), _mm256_set1_epi16(255));
}

// The counts of steps k..k+3 among `steps`, in the four 16-bit fields of each
// 64-bit lane: each level's byte lanes (at most one pixel per vector, of 17)
// added by psadbw and shifted into its field, so that one reduction serves
// four levels.
MORVANE_TARGET_AVX2 inline __m256i CountFour(const std::uint8_t* steps, int byte_vectors, int k) {
  __m256i c0 = _mm256_setzero_si256(), c1 = c0, c2 = c0, c3 = c0;
  const __m256i at0 = _mm256_set1_epi8(static_cast<char>(k)), at1 = _mm256_set1_epi8(static_cast<char>(k + 1));
  const __m256i at2 = _mm256_set1_epi8(static_cast<char>(k + 2)), at3 = _mm256_set1_epi8(static_cast<char>(k + 3));
  for (int i = 0; i < byte_vectors; ++i) {
    const __m256i s = Load(steps + 32 * i);
    c0 = _mm256_sub_epi8(c0, _mm256_cmpeq_epi8(s, at0));
    c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(s, at1));
    c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(s, at2));
    c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(s, at3));
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_or_si256(_mm256_sad_epu8(c0, zero), _mm256_slli_epi64(_mm256_sad_epu8(c1, zero), 16));
  const __m256i high = _mm256_or_si256(_mm256_slli_epi64(_mm256_sad_epu8(c2, zero), 32),
                                       _mm256_slli_epi64(_mm256_sad_epu8(c3, zero), 48));
  return _mm256_or_si256(low, high);
}

// Rows of up to this many levels count each by compares and popcnt; more, in
// fields of four levels.
constexpr int kComparedLevels = 8;

// SampleBin of eight levels in 32-bit lanes, without a look-up. A level of 64
// or more is exact in a float: its exponent is the level's octave + 5 (+ 127)
// and its top five mantissa bits are the level's five below its top one, so
// that the float's bits from 18 up are the bin + 32 * (127 + 4). A level below
// 64 is its own bin (0 for 0 and below).
MORVANE_TARGET_AVX2 inline __m256i Bins(__m256i v) {
  const __m256i by_float = _mm256_sub_epi32(_mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(v)), 18),
                                            _mm256_set1_epi32(32 * (127 + 4)));
  const __m256i small = _mm256_max_epi32(v, _mm256_setzero_si256());
  return _mm256_blendv_epi8(by_float, small, _mm256_cmpgt_epi32(_mm256_set1_epi32(64), v));
}

}  // namespace

MORVANE_TARGET_AVX2 std::int64_t SampleRowAvx2(const std::int16_t* row, int first, int last, int low, int high,
                                               std::int64_t (*sample)[kSampleBins]) {
  // The sampled pixels, then as many of the lowest level as fill the last
  // pair of vectors (taken off that level's count); their differences from
  // the lowest level ORed as they go.
  alignas(32) std::int16_t taken[kMaxFrameCols / 4 + 32];
  const __m256i lowest = _mm256_set1_epi16(static_cast<std::int16_t>(low));
  __m256i apart = _mm256_setzero_si256();
  int n = 0, x = (first + 3) & ~3;
  for (; x + 63 <= last; x += 64, n += 16) {
    const __m256i v = EveryFourth(row + x);
    Store(taken + n, v);
    apart = _mm256_or_si256(apart, _mm256_sub_epi16(v, lowest));
  }
  // The span's end one by one, its differences ORed here: read back as a
  // vector right away, pixels just stored one by one would hold the load up.
  std::uint16_t end_apart = 0;
  for (; x <= last; x += 4) {
    taken[n++] = row[x];
    end_apart |= static_cast<std::uint16_t>(row[x] - low);
  }
  const int vectors = (n + 31) / 32 * 2, padding = 16 * vectors - n;
  std::fill(taken + n, taken + 16 * vectors, static_cast<std::int16_t>(low));
  const int step = SampleStep(static_cast<std::uint16_t>(OrLanes16(apart) | end_apart));

  // The levels counted in vectors: all of a row of few, else the lowest
  // kFewSampleSteps a step apart. Each pixel's step from the lowest level
  // (255 past those) in a byte, two vectors of pixels to one of bytes (their
  // order does not matter to a count); the counts of 16 levels at a time
  // added up in one vector. A level without pixels adds 0, where a test for
  // it would branch one way or the other at random on a dark field's edge.
  const int top = FewSampleLevels(low, high, step) ? high : low + (kFewSampleSteps - 1) * step;
  const int levels = SampleSteps(low, top, step) + 1;
  const __m128i shift = _mm_cvtsi32_si128(std::countr_zero(static_cast<unsigned>(step)));
  alignas(32) std::uint8_t steps[kMaxFrameCols / 4 + 32];
  for (int i = 0; i < vectors; i += 2) {
    Store(steps + 16 * i,
          _mm256_packus_epi16(Steps(taken + 16 * i, lowest, shift), Steps(taken + 16 * i + 16, lowest, shift)));
  }
  const int byte_vectors = vectors / 2;
  alignas(32) std::uint16_t counts[kFewSampleLevels];
  alignas(32) std::int32_t bins[kFewSampleLevels];
  const __m256i eight_steps = _mm256_sll_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), shift);
  if (levels <= kComparedLevels) {
    // A few levels (a dark field of a few counts), all of the row's: each
    // counted by a compare per vector of steps and popcnt, and added in the
    // same turn.
    Store(bins, Bins(_mm256_add_epi32(_mm256_set1_epi32(low), eight_steps)));
    std::int64_t total = 0;
    int count = -padding;
    __m256i at = _mm256_setzero_si256();
    for (int k = 0, v = low; k < levels; ++k, v += step, at = _mm256_sub_epi8(at, _mm256_set1_epi8(-1))) {
      for (int i = 0; i < byte_vectors; ++i) {
        count += std::popcount(
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(steps + 32 * i), at))));
      }
      total += AddToBin(sample, bins[k], v, count);
      count = 0;
    }
    return total;
  }
  for (int k = 0; k < levels; k += 16) {
    // Four levels' fields per 64-bit lane; the lanes of four such added up
    // into the counts of k..k+15 in order.
    __m256i c[4] = {};
    for (int g = 0; g < 4 && k + 4 * g < levels; ++g) c[g] = CountFour(steps, byte_vectors, k + 4 * g);
    const __m256i c01 = _mm256_add_epi16(_mm256_unpacklo_epi64(c[0], c[1]), _mm256_unpackhi_epi64(c[0], c[1]));
    const __m256i c23 = _mm256_add_epi16(_mm256_unpacklo_epi64(c[2], c[3]), _mm256_unpackhi_epi64(c[2], c[3]));
    Store(counts + k,
          _mm256_add_epi16(_mm256_permute2x128_si256(c01, c23, 0x20), _mm256_permute2x128_si256(c01, c23, 0x31)));
    const __m256i level = _mm256_add_epi32(_mm256_set1_epi32(low + k * step), eight_steps);
    Store(bins + k, Bins(level));
    if (k + 8 < levels) Store(bins + k + 8, Bins(_mm256_add_epi32(level, _mm256_set1_epi32(8 * step))));
  }
  counts[0] = static_cast<std::uint16_t>(counts[0] - padding);
  std::int64_t total = 0;
  for (int k = 0, v = low; k < levels; ++k, v += step) total += AddToBin(sample, bins[k], v, counts[k]);
  if (top >= high) return total;

  // The others one by one, into the tables in turn: their bins worked out in
  // vectors, and the pixels above found 64 at a time (a walk over the bits
  // of each 64-bit mask mispredicts once at its end).
  alignas(32) std::int32_t taken_bins[kMaxFrameCols / 4 + 32];
  const __m256i counted_top = _mm256_set1_epi16(static_cast<std::int16_t>(top));
  for (int i = 0; i < vectors; ++i) {
    const __m256i v = Load(taken + 16 * i);
    Store(taken_bins + 16 * i, Bins(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v))));
    Store(taken_bins + 16 * i + 8, Bins(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1))));
  }
  int table = 0;
  for (int i = 0; i < vectors; i += 4) {
    std::uint64_t above = 0;
    for (int j = i; j < std::min(i + 4, vectors); j += 2) {
      // A pair's compares to bytes, in the order of its pixels.
      const __m256i pair = _mm256_packs_epi16(_mm256_cmpgt_epi16(Load(taken + 16 * j), counted_top),
                                              _mm256_cmpgt_epi16(Load(taken + 16 * j + 16), counted_top));
      above |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(pair, 0xd8)))}
               << (16 * (j - i));
    }
    total += AddOneByOne(above, taken, taken_bins, 16 * i, table, sample);
  }
  return total;
}

}  // namespace morvane::internal
#endif
