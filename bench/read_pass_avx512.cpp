// The yardstick in 512-bit vectors: four accumulators, the row's end with a
// masked load.
#include "bench/read_pass_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace bench_kit::kernels {

BENCH_TARGET_AVX512 std::int64_t SumAvx512(const WordRows& rows) {
  const __m512i ones = _mm512_set1_epi16(1);
  __m512i total = _mm512_setzero_si512();
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    // Pairs of words added into 32-bit lanes (exact for rows of up to 2^16
    // words), widened to 64 bits once per row.
    __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0;
    std::ptrdiff_t x = 0;
    for (; x + 128 <= rows.words; x += 128) {
      a0 = _mm512_add_epi32(a0, _mm512_madd_epi16(_mm512_loadu_si512(row + x), ones));
      a1 = _mm512_add_epi32(a1, _mm512_madd_epi16(_mm512_loadu_si512(row + x + 32), ones));
      a2 = _mm512_add_epi32(a2, _mm512_madd_epi16(_mm512_loadu_si512(row + x + 64), ones));
      a3 = _mm512_add_epi32(a3, _mm512_madd_epi16(_mm512_loadu_si512(row + x + 96), ones));
    }
    for (; x < rows.words; x += 32) {
      const std::ptrdiff_t left = rows.words - x;
      const __mmask32 mask = left >= 32 ? ~__mmask32{0} : (__mmask32{1} << left) - 1;
      a0 = _mm512_add_epi32(a0, _mm512_madd_epi16(_mm512_maskz_loadu_epi16(mask, row + x), ones));
    }
    const __m512i a = _mm512_add_epi32(_mm512_add_epi32(a0, a1), _mm512_add_epi32(a2, a3));
    total = _mm512_add_epi64(total, _mm512_cvtepi32_epi64(_mm512_castsi512_si256(a)));
    total = _mm512_add_epi64(total, _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(a, 1)));
  }
  return _mm512_reduce_add_epi64(total);
}

BENCH_TARGET_AVX512 std::uint64_t LoadAvx512(const WordRows& rows) {
  __m512i o0 = _mm512_setzero_si512(), o1 = o0, o2 = o0, o3 = o0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    std::ptrdiff_t x = 0;
    for (; x + 128 <= rows.words; x += 128) {
      o0 = _mm512_or_si512(o0, _mm512_loadu_si512(row + x));
      o1 = _mm512_or_si512(o1, _mm512_loadu_si512(row + x + 32));
      o2 = _mm512_or_si512(o2, _mm512_loadu_si512(row + x + 64));
      o3 = _mm512_or_si512(o3, _mm512_loadu_si512(row + x + 96));
    }
    for (; x < rows.words; x += 32) {
      const std::ptrdiff_t left = rows.words - x;
      const __mmask32 mask = left >= 32 ? ~__mmask32{0} : (__mmask32{1} << left) - 1;
      o0 = _mm512_or_si512(o0, _mm512_maskz_loadu_epi16(mask, row + x));
    }
  }
  return static_cast<std::uint64_t>(
      _mm512_reduce_or_epi64(_mm512_or_si512(_mm512_or_si512(o0, o1), _mm512_or_si512(o2, o3))));
}

}  // namespace bench_kit::kernels

#pragma GCC diagnostic pop
#endif
