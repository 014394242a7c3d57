// The clipped sums of spans in 512-bit vectors: 32 pixels at a time, a span's
// end with a masked load, the lanes kept over the rows.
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
// block's first column; each block's sum of levels is added up across the
// lanes (exact in 32 bits, |level| <= 2^15), the rest stays in the lanes.
constexpr int kChunks = 32;
constexpr int kBlock = 32 * kChunks;
static_assert(std::int64_t{32} * kChunks * 32768 <= INT32_MAX);
// The lanes kept over rows are added into 64 bits after at most this many
// vectors: per vector a `within` lane gains at most 2 * 31 * 2^15, a `before`
// lane at most (kChunks + 1) * 2^15 on average over a block, a count lane 1.
constexpr int kFoldChunks = 1024;
static_assert(std::int64_t{kFoldChunks} * 2 * 31 * 32768 <= INT32_MAX);         // `within`
static_assert(std::int64_t{kFoldChunks} * (kChunks + 1) * 32768 <= INT32_MAX);  // `before`
static_assert(kFoldChunks <= INT16_MAX);                                        // `n`

namespace {

// The sum of the 32-bit lanes in 64 bits.
MEASURE_TARGET_AVX512 inline std::int64_t SumLanes64(__m512i v) {
  return _mm512_reduce_add_epi64(_mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(v)),
                                                  _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(v, 1))));
}

// The lanes kept over rows, and what they held before they were last added
// into 64 bits.
struct Lanes {
  __m512i within, before, n;
  std::int64_t within_sum = 0, before_sum = 0, n_sum = 0;
  int pending = 0;  // vectors in the lanes
};

MEASURE_TARGET_AVX512 inline void Fold(Lanes& l) {
  l.within_sum += SumLanes64(l.within);
  l.before_sum += SumLanes64(l.before);
  l.n_sum += _mm512_reduce_add_epi32(_mm512_madd_epi16(l.n, _mm512_set1_epi16(1)));
  l.within = l.before = l.n = _mm512_setzero_si512();
  l.pending = 0;
}

}  // namespace

MEASURE_TARGET_AVX512 ClipRowSums ClipRowsAvx512(const ClipRow* rows, int count, std::int16_t level) {
  const __m512i at = _mm512_set1_epi16(level), ones = _mm512_set1_epi16(1), zero = _mm512_setzero_si512();
  const __m512i columns = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                           12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  ClipRowSums s;
  // Per chunk k of 32 columns of a block, its levels' sum s_k and their sum
  // times the column within the chunk (`within`); `before` adds up the
  // running sums of the s_k, whose total is chunks * e - sum of k * s_k.
  Lanes lanes{zero, zero, zero};
  std::int64_t at_blocks = 0;
  for (int i = 0; i < count; ++i) {
    const ClipRow& r = rows[i];
    std::int64_t row_e = 0;
    for (int block = r.first; block <= r.last; block += kBlock) {
      const int end = std::min(r.last + 1, block + kBlock);
      const int chunks = (end - block + 31) / 32;
      if (lanes.pending + chunks > kFoldChunks) Fold(lanes);
      lanes.pending += chunks;
      __m512i e = zero;
      int c = block;
      for (; c + 32 <= end; c += 32) {
        const __m512i v = _mm512_loadu_si512(r.row + c);
        const __mmask32 in = _mm512_cmpge_epi16_mask(v, at);
        const __m512i taken = _mm512_maskz_mov_epi16(in, v);
        e = _mm512_add_epi32(e, _mm512_madd_epi16(taken, ones));
        lanes.within = _mm512_add_epi32(lanes.within, _mm512_madd_epi16(taken, columns));
        lanes.before = _mm512_add_epi32(lanes.before, e);
        lanes.n = _mm512_mask_add_epi16(lanes.n, in, lanes.n, ones);
      }
      if (c < end) {
        const __mmask32 tail = (__mmask32{1} << (end - c)) - 1;
        const __m512i v = _mm512_maskz_loadu_epi16(tail, r.row + c);
        const __mmask32 in = _mm512_mask_cmpge_epi16_mask(tail, v, at);
        const __m512i taken = _mm512_maskz_mov_epi16(in, v);
        e = _mm512_add_epi32(e, _mm512_madd_epi16(taken, ones));
        lanes.within = _mm512_add_epi32(lanes.within, _mm512_madd_epi16(taken, columns));
        lanes.before = _mm512_add_epi32(lanes.before, e);
        lanes.n = _mm512_mask_add_epi16(lanes.n, in, lanes.n, ones);
      }
      const std::int64_t block_e = _mm512_reduce_add_epi32(e);
      row_e += block_e;
      at_blocks += (std::int64_t{32} * chunks + block) * block_e;
    }
    s.e += row_e;
    s.ey += std::int64_t{r.y} * row_e;
  }
  Fold(lanes);
  s.n = lanes.n_sum;
  s.ex = at_blocks + lanes.within_sum - 32 * lanes.before_sum;
  return s;
}

}  // namespace morvane::internal

#pragma GCC diagnostic pop
#endif
