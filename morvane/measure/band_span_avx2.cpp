// The band count of a span in 256-bit vectors: 32 pixels at a time, the
// span's end through the span's last 32 pixels, those already taken left out
// (a short span's end through a padded copy, or one by one when nothing lies
// below the band).
#include <algorithm>

#include "morvane/measure/internal/band_span.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {
namespace {

MEASURE_TARGET_AVX2 inline __m256i Load(const std::int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The pixels of v in the band: v - low, as an unsigned distance, at most
// top - low.
MEASURE_TARGET_AVX2 inline __m256i InBand(__m256i v, __m256i low, __m256i width) {
  const __m256i d = _mm256_sub_epi16(v, low);
  return _mm256_cmpeq_epi16(_mm256_min_epu16(d, width), d);
}

// With kTallyTop the pixels at the band's top are tallied in vector lanes
// rather than counted one by one.
template <bool kTallyTop>
MEASURE_TARGET_AVX2 std::int64_t CountBand(const std::int16_t* row, int first, int last, std::int16_t low,
                                           std::int16_t top, std::uint32_t* counts) {
  const __m256i low_v = _mm256_set1_epi16(low), top_v = _mm256_set1_epi16(top), ones = _mm256_set1_epi16(1);
  const __m256i width = _mm256_set1_epi16(static_cast<std::int16_t>(top - low));
  // Pairs of pixels above the band added into 32-bit lanes: exact over the
  // widest row (2048 pixels, 2^15 each).
  __m256i above = _mm256_setzero_si256();
  // The pixels at the top, at most two per lane for each 32 pixels: 16 bits
  // hold the widest row's.
  __m256i at_top = _mm256_setzero_si256();
  // 32 pixels from p, those from pixel `skip` on: those above the band
  // summed, those in it counted.
  const auto group = [&](const std::int16_t* p, int skip) MEASURE_TARGET_AVX2 {
    __m256i a = Load(p), b = Load(p + 16);
    __m256i over_a = _mm256_cmpgt_epi16(a, top_v), over_b = _mm256_cmpgt_epi16(b, top_v);
    __m256i fresh_a = _mm256_set1_epi16(-1), fresh_b = fresh_a;
    if (skip > 0) {
      const __m256i index = _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
      const __m256i before = _mm256_set1_epi16(static_cast<std::int16_t>(skip - 1));
      fresh_a = _mm256_cmpgt_epi16(index, before);
      fresh_b = _mm256_cmpgt_epi16(_mm256_add_epi16(index, _mm256_set1_epi16(16)), before);
      over_a = _mm256_and_si256(over_a, fresh_a);
      over_b = _mm256_and_si256(over_b, fresh_b);
    }
    above = _mm256_add_epi32(above, _mm256_madd_epi16(_mm256_and_si256(a, over_a), ones));
    above = _mm256_add_epi32(above, _mm256_madd_epi16(_mm256_and_si256(b, over_b), ones));
    __m256i in_a = InBand(a, low_v, width), in_b = InBand(b, low_v, width);
    if constexpr (kTallyTop) {
      const __m256i top_a = _mm256_and_si256(_mm256_cmpeq_epi16(a, top_v), fresh_a);
      const __m256i top_b = _mm256_and_si256(_mm256_cmpeq_epi16(b, top_v), fresh_b);
      at_top = _mm256_sub_epi16(_mm256_sub_epi16(at_top, top_a), top_b);
      in_a = _mm256_andnot_si256(top_a, in_a);
      in_b = _mm256_andnot_si256(top_b, in_b);
    }
    // One bit per pixel in the pixels' order: the packing interleaves the
    // two vectors' halves, which one permute puts back, where undoing it
    // per pixel would cost a few instructions for each pixel counted.
    const __m256i packed = _mm256_packs_epi16(in_a, in_b);
    auto in = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0xd8)));
    in &= ~0u << skip;
    for (; in != 0; in &= in - 1) ++counts[p[__builtin_ctz(in)]];
  };
  int x = first;
  for (; x + 32 <= last + 1; x += 32) group(row + x, 0);
  if (x <= last && last + 1 - first >= 32) {
    // The span's last 32 pixels, those before x taken already.
    group(row + last - 31, x - (last - 31));
    x = last + 1;
  } else if (x <= last && low > -32768) {
    // A short span through a copy, padded below the band.
    alignas(32) std::int16_t rest[32];
    std::fill(rest, rest + 32, static_cast<std::int16_t>(low - 1));
    std::copy(row + x, row + last + 1, rest);
    group(rest, 0);
    x = last + 1;
  }
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(above), _mm256_extracti128_si256(above, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4e));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xb1));
  std::int64_t total = _mm_cvtsi128_si32(sum);
  if constexpr (kTallyTop) {
    const __m256i pairs = _mm256_madd_epi16(at_top, ones);
    __m128i n = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
    n = _mm_add_epi32(n, _mm_shuffle_epi32(n, 0x4e));
    n = _mm_add_epi32(n, _mm_shuffle_epi32(n, 0xb1));
    counts[top] += static_cast<std::uint32_t>(_mm_cvtsi128_si32(n));
  }
  for (; x <= last; ++x) {
    const int v = row[x];
    counts[v] += (v >= low) & (v <= top);
    total += v > top ? v : 0;
  }
  return total;
}

}  // namespace

MEASURE_TARGET_AVX2 std::int64_t CountBandSpanAvx2(const std::int16_t* row, int first, int last, std::int16_t low,
                                                   std::int16_t top, std::uint32_t* counts, bool tally_top) {
  return tally_top ? CountBand<true>(row, first, last, low, top, counts)
                   : CountBand<false>(row, first, last, low, top, counts);
}

}  // namespace morvane::internal
#endif
