// The clipped sums of a span in 256-bit vectors: 16 pixels at a time, the
// span's end one by one.
#include <algorithm>

#include "morvane/measure/internal/clip_span.h"
#include "morvane/measure/internal/frame_passes.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {

MEASURE_TARGET_AVX2 ClipSpan ClipSpanAvx2(const std::int16_t* row, int first, int last, std::int16_t level) {
  static_assert(kMomentBlock % 16 == 0);
  ClipSpan s;
  const __m256i at = _mm256_set1_epi16(level), ones = _mm256_set1_epi16(1), step = _mm256_set1_epi16(16);
  const __m256i columns = _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int block = first; block <= last; block += kMomentBlock) {
    const int end = std::min(last + 1, block + kMomentBlock);
    // Within a block every 32-bit lane, and their sum, stays exact
    // (frame_passes.h).
    __m256i e = _mm256_setzero_si256(), ex = e, x = columns;
    std::int64_t n = 0, tail_e = 0, tail_ex = 0;
    int c = block;
    for (; c + 16 <= end; c += 16) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + c));
      // v >= level, where level - 1 might not exist.
      const __m256i in = _mm256_cmpeq_epi16(_mm256_max_epi16(v, at), v);
      const __m256i taken = _mm256_and_si256(v, in);
      e = _mm256_add_epi32(e, _mm256_madd_epi16(taken, ones));
      ex = _mm256_add_epi32(ex, _mm256_madd_epi16(taken, x));
      n += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(in))) / 2;
      x = _mm256_add_epi16(x, step);
    }
    for (; c < end; ++c) {
      if (row[c] < level) continue;
      ++n;
      tail_e += row[c];
      tail_ex += std::int64_t{c - block} * row[c];
    }
    alignas(32) std::int32_t lanes_e[8], lanes_ex[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes_e), e);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes_ex), ex);
    // The lanes' sum is exact in 32 bits; their partial sums may wrap.
    std::uint32_t sum_e = 0, sum_ex = 0;
    for (int i = 0; i < 8; ++i) {
      sum_e += static_cast<std::uint32_t>(lanes_e[i]);
      sum_ex += static_cast<std::uint32_t>(lanes_ex[i]);
    }
    const std::int64_t block_e = static_cast<std::int32_t>(sum_e) + tail_e;
    s.n += n;
    s.e += block_e;
    s.ex += static_cast<std::int32_t>(sum_ex) + tail_ex + std::int64_t{block} * block_e;
  }
  return s;
}

}  // namespace morvane::internal
#endif
