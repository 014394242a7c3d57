// The clipped sums of a span in 256-bit vectors: 16 pixels at a time, the
// span's end through its last 16 pixels (one by one in a shorter span), the
// lanes added up once per block.
#include <algorithm>

#include "morvane/measure/internal/clip_span.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {

// Columns are taken in blocks of this many (kChunks vectors), about the
// block's first column: every 32-bit lane below, and the sum of each kind of
// lane, stays exact (|level| <= 2^15).
constexpr int kChunks = 32;
constexpr int kBlock = 16 * kChunks;
static_assert(std::int64_t{8} * kChunks * (kChunks * 2 * 32768) <= INT32_MAX);  // `before`
static_assert(std::int64_t{8} * kChunks * 2 * 15 * 32768 <= INT32_MAX);         // `within`

// The sum of the 32-bit lanes (exact in 32 bits; partial sums may wrap).
MEASURE_TARGET_AVX2 inline std::int32_t SumLanes(__m256i v) {
  __m128i x = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4e));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xb1));
  return _mm_cvtsi128_si32(x);
}

MEASURE_TARGET_AVX2 LevelAt LevelAtAvx2(const std::int16_t* row, int first, int last, std::int16_t level) {
  const __m256i at = _mm256_set1_epi16(level), ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
  const __m256i columns = _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  LevelAt s;
  int x = first;
  while (x + 16 <= last + 1) {
    // Per lane, the pixels at the level so far (`count`) and, after each
    // chunk k of 16 columns, those counts added up (`before`): chunk k's
    // pixels are counted chunks - k times there, which gives the sum of k
    // over the pixels. Both stay within 16 bits over kChunkLimit chunks.
    constexpr int kChunkLimit = 128;
    const int chunks = std::min((last + 1 - x) / 16, kChunkLimit);
    __m256i count = zero, before = zero;
    for (int k = 0; k < chunks; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 16 * k));
      count = _mm256_sub_epi16(count, _mm256_cmpeq_epi16(v, at));
      before = _mm256_add_epi16(before, count);
    }
    const std::int64_t n = SumLanes(_mm256_madd_epi16(count, ones));
    const std::int64_t by_chunk = chunks * n - SumLanes(_mm256_madd_epi16(before, ones));
    s.n += n;
    s.x += std::int64_t{x} * n + 16 * by_chunk + SumLanes(_mm256_madd_epi16(count, columns));
    x += 16 * chunks;
  }
  for (; x <= last; ++x) {
    if (row[x] != level) continue;
    ++s.n;
    s.x += x;
  }
  return s;
}

MEASURE_TARGET_AVX2 ClipSpan ClipSpanAvx2(const std::int16_t* row, int first, int last, std::int16_t level) {
  ClipSpan s;
  const __m256i at = _mm256_set1_epi16(level), ones = _mm256_set1_epi16(1);
  const __m256i columns = _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int block = first; block <= last; block += kBlock) {
    const int end = std::min(last + 1, block + kBlock);
    // Per chunk k of 16 columns, its levels' sum s_k and their sum times the
    // column within the chunk; `before` adds up the running sums of the s_k,
    // whose total is chunks * e - sum of k * s_k.
    __m256i e = _mm256_setzero_si256(), within = e, before = e, n = e;
    int c = block;
    for (; c + 16 <= end; c += 16) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + c));
      // v >= level, where level - 1 might not exist.
      const __m256i in = _mm256_cmpeq_epi16(_mm256_max_epi16(v, at), v);
      const __m256i taken = _mm256_and_si256(v, in);
      e = _mm256_add_epi32(e, _mm256_madd_epi16(taken, ones));
      within = _mm256_add_epi32(within, _mm256_madd_epi16(taken, columns));
      before = _mm256_add_epi32(before, e);
      n = _mm256_sub_epi16(n, in);
    }
    const std::int64_t chunks = (c - block) / 16;
    const std::int64_t vector_e = SumLanes(e);
    std::int64_t tail_n = 0, tail_e = 0, tail_ex = 0;
    if (c < end && end - 16 >= first) {
      // The span's last 16 pixels, those before c taken already: a branch
      // per pixel here would follow the noise at a beam's edge.
      const int from = end - 16;
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + from));
      const __m256i fresh = _mm256_cmpgt_epi16(columns, _mm256_set1_epi16(static_cast<std::int16_t>(c - from - 1)));
      const __m256i in = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_max_epi16(v, at), v), fresh);
      const __m256i taken = _mm256_and_si256(v, in);
      tail_n = __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(in))) / 2;
      tail_e = SumLanes(_mm256_madd_epi16(taken, ones));
      tail_ex = SumLanes(_mm256_madd_epi16(taken, columns)) + std::int64_t{from - block} * tail_e;
      c = end;
    }
    for (; c < end; ++c) {
      if (row[c] < level) continue;
      ++tail_n;
      tail_e += row[c];
      tail_ex += std::int64_t{c - block} * row[c];
    }
    const std::int64_t by_chunk = chunks * vector_e - SumLanes(before);
    const std::int64_t block_e = vector_e + tail_e;
    s.n += SumLanes(_mm256_madd_epi16(n, ones)) + tail_n;
    s.e += block_e;
    s.ex += SumLanes(within) + 16 * by_chunk + tail_ex + std::int64_t{block} * block_e;
  }
  return s;
}

}  // namespace morvane::internal
#endif
