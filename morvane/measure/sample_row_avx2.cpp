// The level sample of a row in 256-bit vectors: the sampled pixels gathered
// 16 at a time, each level of the few that a dark field uses counted by a
// compare over all of them, and only the pixels above those put one by one
// into the tables.
#include <algorithm>
#include <bit>

#include "morvane/measure/internal/sample_row.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {
namespace {

MEASURE_TARGET_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// The first pixel of each group of four in 64 pixels from `p`, in some order
// (the sample is a sum).
MEASURE_TARGET_AVX2 inline __m256i EveryFourth(const std::int16_t* p) {
  const __m256i first = _mm256_set1_epi64x(0xffff);
  const __m256i a = _mm256_packus_epi32(_mm256_and_si256(Load(p), first), _mm256_and_si256(Load(p + 16), first));
  const __m256i b = _mm256_packus_epi32(_mm256_and_si256(Load(p + 32), first), _mm256_and_si256(Load(p + 48), first));
  return _mm256_packus_epi32(a, b);
}

// Each pixel's steps from the lowest level, at most 255.
MEASURE_TARGET_AVX2 inline __m256i Steps(const std::int16_t* p, __m256i lowest, __m128i shift) {
  return _mm256_min_epu16(_mm256_srl_epi16(_mm256_sub_epi16(Load(p), lowest), shift), _mm256_set1_epi16(255));
}

}  // namespace

MEASURE_TARGET_AVX2 std::int64_t SampleRowAvx2(const std::int16_t* row, int first, int last, int low, int high,
                                               std::int64_t (*sample)[kSampleBins]) {
  // The sampled pixels, then as many of the lowest level as fill the last
  // pair of vectors (taken off that level's count).
  alignas(32) std::int16_t taken[kMaxFrameCols / 4 + 32];
  int n = 0, x = (first + 3) & ~3;
  for (; x + 63 <= last; x += 64, n += 16)
    _mm256_store_si256(reinterpret_cast<__m256i*>(taken + n), EveryFourth(row + x));
  for (; x <= last; x += 4) taken[n++] = row[x];
  const int vectors = (n + 31) / 32 * 2, padding = 16 * vectors - n;
  std::fill(taken + n, taken + 16 * vectors, static_cast<std::int16_t>(low));

  const __m256i lowest = _mm256_set1_epi16(static_cast<std::int16_t>(low));
  __m256i apart = _mm256_setzero_si256();
  for (int i = 0; i < vectors; ++i) apart = _mm256_or_si256(apart, _mm256_sub_epi16(Load(taken + 16 * i), lowest));
  __m128i half = _mm_or_si128(_mm256_castsi256_si128(apart), _mm256_extracti128_si256(apart, 1));
  half = _mm_or_si128(half, _mm_shuffle_epi32(half, 0x4e));
  half = _mm_or_si128(half, _mm_shuffle_epi32(half, 0xb1));
  half = _mm_or_si128(half, _mm_srli_epi32(half, 16));
  const int step = SampleStep(static_cast<std::uint16_t>(_mm_cvtsi128_si32(half)));

  // The levels counted in vectors: all of a row of few, else the lowest
  // kFewSampleSteps a step apart. Each pixel's step from the lowest level
  // (255 past those) in a byte, two vectors of pixels to one of bytes (their
  // order does not matter to a count); each level's count a compare per
  // vector of bytes, the lanes' counts (at most 16 each) added by psadbw.
  const int top = FewSampleLevels(low, high, step) ? high : low + (kFewSampleSteps - 1) * step;
  const __m128i shift = _mm_cvtsi32_si128(std::countr_zero(static_cast<unsigned>(step)));
  alignas(32) std::uint8_t steps[kMaxFrameCols / 4 + 32];
  for (int i = 0; i < vectors; i += 2) {
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(steps + 16 * i),
        _mm256_packus_epi16(Steps(taken + 16 * i, lowest, shift), Steps(taken + 16 * i + 16, lowest, shift)));
  }
  const int byte_vectors = vectors / 2;
  std::int64_t total = 0;
  for (int v = low, k = 0; v <= top; v += step, ++k) {
    const __m256i at = _mm256_set1_epi8(static_cast<char>(k));
    __m256i counts = _mm256_setzero_si256();
    for (int i = 0; i < byte_vectors; ++i) {
      counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(Load(steps + 32 * i), at));
    }
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    const __m128i pair = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    const int count = _mm_cvtsi128_si32(_mm_add_epi64(pair, _mm_unpackhi_epi64(pair, pair))) - (v == low ? padding : 0);
    if (count == 0) continue;
    sample[0][SampleBin(v)] += std::int64_t{v} * count;
    total += std::int64_t{v} * count;
  }
  if (top >= high) return total;
  // The others one by one, into the tables in turn.
  const __m256i counted = _mm256_set1_epi16(static_cast<std::int16_t>(top));
  int table = 0;
  for (int i = 0; i < vectors; ++i) {
    auto above = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi16(Load(taken + 16 * i), counted)) &
                                            0x55555555);
    for (; above != 0; above &= above - 1) {
      const int v = taken[16 * i + std::countr_zero(above) / 2];
      sample[table][SampleBin(v)] += v;
      table = (table + 1) % kSampleTables;
      total += v;
    }
  }
  return total;
}

}  // namespace morvane::internal
#endif
