// The level sample of a row in 512-bit vectors: as the 256-bit build, 32
// sampled pixels to a vector, the span's end read with masked loads, and the
// levels of a row of many counted in pairs by a look-up per vector.
#include <algorithm>
#include <bit>

#include "morvane/measure/internal/sample_row.h"

#include "morvane/measure/internal/dark_levels.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace morvane::internal {
namespace {

MEASURE_TARGET_AVX512 inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }
MEASURE_TARGET_AVX512 inline void Store(void* p, __m512i v) { _mm512_store_si512(p, v); }

// The first pixel of each group of four in 128 pixels from `p`, in some order
// (the sample is a sum).
MEASURE_TARGET_AVX512 inline __m512i EveryFourth(const std::int16_t* p) {
  const __m512i first = _mm512_set1_epi64(0xffff);
  const __m512i a = _mm512_packus_epi32(_mm512_and_si512(Load(p), first), _mm512_and_si512(Load(p + 32), first));
  const __m512i b = _mm512_packus_epi32(_mm512_and_si512(Load(p + 64), first), _mm512_and_si512(Load(p + 96), first));
  return _mm512_packus_epi32(a, b);
}

// The same of the `count` pixels (fewer than 128) from `p` at the span's end,
// the others taken as `fill`.
MEASURE_TARGET_AVX512 inline __m512i EveryFourth(const std::int16_t* p, int count, __m512i fill) {
  const __m512i first = _mm512_set1_epi64(0xffff);
  __m512i part[4];
  for (int j = 0; j < 4; ++j) {
    const int in = std::clamp(count - 32 * j, 0, 32);
    const __mmask32 mask = in == 32 ? ~__mmask32{0} : (__mmask32{1} << in) - 1;
    part[j] = _mm512_and_si512(_mm512_mask_loadu_epi16(fill, mask, p + 32 * j), first);
  }
  return _mm512_packus_epi32(_mm512_packus_epi32(part[0], part[1]), _mm512_packus_epi32(part[2], part[3]));
}

// Each pixel's steps from the lowest level, at most 255.
MEASURE_TARGET_AVX512 inline __m512i Steps(const std::int16_t* p, __m512i lowest, __m128i shift) {
  return _mm512_min_epu16(_mm512_srl_epi16(_mm512_sub_epi16(Load(p), lowest), shift), _mm512_set1_epi16(255));
}

// A row's steps in bytes fill at most 15 vectors: a pair's tally of one level
// in a nibble cannot overflow.
static_assert((kMaxFrameCols / 4 + 63) / 64 <= 15);

// Rows of up to this many levels count each by compares and popcnt; more, in
// pairs.
constexpr int kComparedLevels = 8;

// The counts of steps k..k+15 among the steps of `vectors` vectors of pixels
// from `taken`, in order in 16-bit lanes. Two vectors of pixels to one of
// bytes (their order does not matter to a count); each pair of levels 2j,
// 2j + 1 tallied in the two nibbles of the byte lanes by a look-up of the step
// in its PairTable (as the dark levels' count) and an add per vector, where a
// compare per level would cost two. A step off the 16 is taken to 128 or
// more, which looks up 0.
MEASURE_TARGET_AVX512 inline __m256i CountSixteen(const std::int16_t* taken, int vectors, __m512i lowest, __m128i shift,
                                                  int k) {
  __m512i tally[8], table[8];
  const __m512i zero = _mm512_setzero_si512();
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) {
    tally[j] = zero;
    table[j] = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(PairTable(j).bytes)));
  }
  const __m512i first = _mm512_set1_epi8(static_cast<char>(k)), past = _mm512_set1_epi8(0x70);
  for (int i = 0; i < vectors; i += 2) {
    const __m512i steps =
        _mm512_packus_epi16(Steps(taken + 32 * i, lowest, shift), Steps(taken + 32 * i + 32, lowest, shift));
    // Steps k..k+15 to 0x70..0x7f, the others (saturated) to 0x80 and up.
    const __m512i s = _mm512_adds_epu8(_mm512_sub_epi8(steps, first), past);
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) tally[j] = _mm512_add_epi8(tally[j], _mm512_shuffle_epi8(table[j], s));
  }
  // A pair's counts in the low two fields of a 64-bit lane (the high
  // nibbles' sum is 16 times the second level's count), the next pair's
  // above them; the lanes of the four such added up.
  const __m512i low_nibbles = _mm512_set1_epi8(15);
  __m512i four[4];
#pragma GCC unroll 4
  for (int m = 0; m < 4; ++m) {
    __m512i pair[2];
    for (int h = 0; h < 2; ++h) {
      const __m512i even = _mm512_sad_epu8(_mm512_and_si512(tally[2 * m + h], low_nibbles), zero);
      const __m512i both = _mm512_sad_epu8(tally[2 * m + h], zero);
      pair[h] = _mm512_add_epi64(even, _mm512_slli_epi64(_mm512_sub_epi64(both, even), 12));
    }
    four[m] = _mm512_or_si512(pair[0], _mm512_slli_epi64(pair[1], 32));
  }
  const __m512i f01 =
      _mm512_add_epi16(_mm512_unpacklo_epi64(four[0], four[1]), _mm512_unpackhi_epi64(four[0], four[1]));
  const __m512i f23 =
      _mm512_add_epi16(_mm512_unpacklo_epi64(four[2], four[3]), _mm512_unpackhi_epi64(four[2], four[3]));
  // Lanes f01: 0 and 1 of four[0..1] in each 128 bits, the same for f23.
  const __m512i u = _mm512_add_epi16(_mm512_shuffle_i64x2(f01, f23, 0x88), _mm512_shuffle_i64x2(f01, f23, 0xdd));
  return _mm256_add_epi16(_mm512_castsi512_si256(_mm512_shuffle_i64x2(u, u, 0x08)),
                          _mm512_castsi512_si256(_mm512_shuffle_i64x2(u, u, 0x0d)));
}

// SampleBin of 16 levels in 32-bit lanes, as the 256-bit build's Bins.
MEASURE_TARGET_AVX512 inline __m512i Bins(__m512i v) {
  const __m512i by_float = _mm512_sub_epi32(_mm512_srli_epi32(_mm512_castps_si512(_mm512_cvtepi32_ps(v)), 18),
                                            _mm512_set1_epi32(32 * (127 + 4)));
  const __m512i small = _mm512_max_epi32(v, _mm512_setzero_si512());
  return _mm512_mask_mov_epi32(by_float, _mm512_cmplt_epi32_mask(v, _mm512_set1_epi32(64)), small);
}

}  // namespace

MEASURE_TARGET_AVX512 std::int64_t SampleRowAvx512(const std::int16_t* row, int first, int last, int low, int high,
                                                   std::int64_t (*sample)[kSampleBins]) {
  // The sampled pixels, then as many of the lowest level as fill the last
  // pair of vectors (taken off that level's count); their differences from
  // the lowest level ORed as they go. The span's end is read with masked
  // loads: pixels stored one by one would hold up the vectors read back.
  alignas(64) std::int16_t taken[kMaxFrameCols / 4 + 64];
  const __m512i lowest = _mm512_set1_epi16(static_cast<std::int16_t>(low));
  __m512i apart = _mm512_setzero_si512();
  int n = 0, x = (first + 3) & ~3;
  for (; x + 127 <= last; x += 128, n += 32) {
    const __m512i v = EveryFourth(row + x);
    Store(taken + n, v);
    apart = _mm512_or_si512(apart, _mm512_sub_epi16(v, lowest));
  }
  int stored = n / 32;
  if (x <= last) {
    const __m512i v = EveryFourth(row + x, last + 1 - x, lowest);
    Store(taken + 32 * stored++, v);
    apart = _mm512_or_si512(apart, _mm512_sub_epi16(v, lowest));
    n += (last - x) / 4 + 1;
  }
  const int vectors = (n + 63) / 64 * 2, padding = 32 * vectors - n;
  if (stored < vectors) Store(taken + 32 * stored, lowest);
  const auto apart32 = static_cast<std::uint32_t>(_mm512_reduce_or_epi32(apart));
  const int step = SampleStep(static_cast<std::uint16_t>(apart32 | apart32 >> 16));

  // The levels counted in vectors, as the 256-bit build: all of a row of
  // few, else the lowest kFewSampleSteps a step apart, by each pixel's step
  // from the lowest level.
  const int top = FewSampleLevels(low, high, step) ? high : low + (kFewSampleSteps - 1) * step;
  const int levels = SampleSteps(low, top, step) + 1;
  const __m128i shift = _mm_cvtsi32_si128(std::countr_zero(static_cast<unsigned>(step)));
  alignas(64) std::uint16_t counts[kFewSampleLevels];
  alignas(64) std::int32_t bins[kFewSampleLevels];
  const __m512i by_lane =
      _mm512_sll_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), shift);
  if (levels <= kComparedLevels) {
    // A few levels (a dark field of a few counts), all of the row's: each
    // counted by a compare per vector of steps and popcnt, and added in the
    // same turn.
    alignas(64) std::uint8_t steps[(kMaxFrameCols / 4 + 63) / 64 * 64];
    for (int i = 0; i < vectors; i += 2) {
      Store(steps + 32 * i,
            _mm512_packus_epi16(Steps(taken + 32 * i, lowest, shift), Steps(taken + 32 * i + 32, lowest, shift)));
    }
    Store(bins, Bins(_mm512_add_epi32(_mm512_set1_epi32(low), by_lane)));
    std::int64_t total = 0;
    int count = -padding;
    __m512i at = _mm512_setzero_si512();
    for (int k = 0, v = low; k < levels; ++k, v += step, at = _mm512_add_epi8(at, _mm512_set1_epi8(1))) {
      for (int i = 0; i < vectors / 2; ++i) {
        count += std::popcount(_cvtmask64_u64(_mm512_cmpeq_epi8_mask(Load(steps + 64 * i), at)));
      }
      total += AddToBin(sample, bins[k], v, count);
      count = 0;
    }
    return total;
  }
  for (int k = 0; k < levels; k += 16) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(counts + k), CountSixteen(taken, vectors, lowest, shift, k));
    Store(bins + k, Bins(_mm512_add_epi32(_mm512_set1_epi32(low + k * step), by_lane)));
  }
  counts[0] = static_cast<std::uint16_t>(counts[0] - padding);
  std::int64_t total = 0;
  for (int k = 0, v = low; k < levels; ++k, v += step) total += AddToBin(sample, bins[k], v, counts[k]);
  if (top >= high) return total;

  // The others one by one, into the tables in turn, as the 256-bit build.
  alignas(64) std::int32_t taken_bins[kMaxFrameCols / 4 + 64];
  const __m512i counted_top = _mm512_set1_epi16(static_cast<std::int16_t>(top));
  for (int i = 0; i < vectors; ++i) {
    const __m512i v = Load(taken + 32 * i);
    Store(taken_bins + 32 * i, Bins(_mm512_cvtepi16_epi32(_mm512_castsi512_si256(v))));
    Store(taken_bins + 32 * i + 16, Bins(_mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(v, 1))));
  }
  int table = 0;
  for (int i = 0; i < vectors; i += 2) {
    std::uint64_t above = _mm512_cmpgt_epi16_mask(Load(taken + 32 * i), counted_top) |
                          std::uint64_t{_mm512_cmpgt_epi16_mask(Load(taken + 32 * i + 32), counted_top)} << 32;
    total += AddOneByOne(above, taken, taken_bins, 32 * i, table, sample);
  }
  return total;
}

}  // namespace morvane::internal

#pragma GCC diagnostic pop
#endif
