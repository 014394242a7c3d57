// The clipped sums of a span in 512-bit vectors: 32 pixels at a time, the
// span's end with a masked load.
#include <algorithm>

#include "morvane/measure/internal/clip_span.h"
#include "morvane/measure/internal/frame_passes.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace morvane::internal {

MEASURE_TARGET_AVX512 ClipSpan ClipSpanAvx512(const std::int16_t* row, int first, int last, std::int16_t level) {
  static_assert(kMomentBlock % 32 == 0);
  ClipSpan s;
  const __m512i at = _mm512_set1_epi16(level), ones = _mm512_set1_epi16(1), step = _mm512_set1_epi16(32);
  const __m512i columns = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                           12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int block = first; block <= last; block += kMomentBlock) {
    const int end = std::min(last + 1, block + kMomentBlock);
    // Within a block every 32-bit lane, and their sum, stays exact
    // (frame_passes.h).
    __m512i e = _mm512_setzero_si512(), ex = e, x = columns;
    std::int64_t n = 0;
    for (int c = block; c < end; c += 32) {
      const int left = end - c;
      const __mmask32 inside = left >= 32 ? ~__mmask32{0} : (__mmask32{1} << left) - 1;
      const __m512i v = _mm512_maskz_loadu_epi16(inside, row + c);
      const __mmask32 in = _mm512_mask_cmpge_epi16_mask(inside, v, at);
      const __m512i taken = _mm512_maskz_mov_epi16(in, v);
      e = _mm512_add_epi32(e, _mm512_madd_epi16(taken, ones));
      ex = _mm512_add_epi32(ex, _mm512_madd_epi16(taken, x));
      n += __builtin_popcount(in);
      x = _mm512_add_epi16(x, step);
    }
    const std::int64_t block_e = _mm512_reduce_add_epi32(e);
    s.n += n;
    s.e += block_e;
    s.ex += _mm512_reduce_add_epi32(ex) + std::int64_t{block} * block_e;
  }
  return s;
}

}  // namespace morvane::internal

#pragma GCC diagnostic pop
#endif
