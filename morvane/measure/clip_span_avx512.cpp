// The clipped sums of a span in 512-bit vectors: 32 pixels at a time, the
// span's end with a masked load, the lanes added up once per block.
#include <algorithm>

#include "morvane/measure/internal/clip_span.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace morvane::internal {

// Columns are taken in blocks of this many (kChunks vectors), about the
// block's first column: every 32-bit lane below, and the sum of each kind of
// lane, stays exact (|level| <= 2^15).
constexpr int kChunks = 32;
constexpr int kBlock = 32 * kChunks;
static_assert(std::int64_t{16} * kChunks * (kChunks * 2 * 32768) <= INT32_MAX);  // `before`
static_assert(std::int64_t{16} * kChunks * 2 * 31 * 32768 <= INT32_MAX);         // `within`

MEASURE_TARGET_AVX512 ClipSpan ClipSpanAvx512(const std::int16_t* row, int first, int last, std::int16_t level) {
  ClipSpan s;
  const __m512i at = _mm512_set1_epi16(level), ones = _mm512_set1_epi16(1);
  const __m512i columns = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                           12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int block = first; block <= last; block += kBlock) {
    const int end = std::min(last + 1, block + kBlock);
    // Per chunk k of 32 columns, its levels' sum s_k and their sum times the
    // column within the chunk; `before` adds up the running sums of the s_k,
    // whose total is chunks * e - sum of k * s_k.
    __m512i e = _mm512_setzero_si512(), within = e, before = e, n = e;
    int c = block;
    for (; c + 32 <= end; c += 32) {
      const __m512i v = _mm512_loadu_si512(row + c);
      const __mmask32 in = _mm512_cmpge_epi16_mask(v, at);
      const __m512i taken = _mm512_maskz_mov_epi16(in, v);
      e = _mm512_add_epi32(e, _mm512_madd_epi16(taken, ones));
      within = _mm512_add_epi32(within, _mm512_madd_epi16(taken, columns));
      before = _mm512_add_epi32(before, e);
      n = _mm512_mask_add_epi16(n, in, n, ones);
    }
    if (c < end) {
      const __m512i v = _mm512_maskz_loadu_epi16((__mmask32{1} << (end - c)) - 1, row + c);
      const __mmask32 in = _mm512_mask_cmpge_epi16_mask((__mmask32{1} << (end - c)) - 1, v, at);
      const __m512i taken = _mm512_maskz_mov_epi16(in, v);
      e = _mm512_add_epi32(e, _mm512_madd_epi16(taken, ones));
      within = _mm512_add_epi32(within, _mm512_madd_epi16(taken, columns));
      before = _mm512_add_epi32(before, e);
      n = _mm512_mask_add_epi16(n, in, n, ones);
      c += 32;
    }
    const std::int64_t chunks = (c - block) / 32;
    const std::int64_t block_e = _mm512_reduce_add_epi32(e);
    const std::int64_t by_chunk = chunks * block_e - _mm512_reduce_add_epi32(before);
    s.n += _mm512_reduce_add_epi32(_mm512_madd_epi16(n, ones));
    s.e += block_e;
    s.ex += _mm512_reduce_add_epi32(within) + 32 * by_chunk + std::int64_t{block} * block_e;
  }
  return s;
}

}  // namespace morvane::internal

#pragma GCC diagnostic pop
#endif
