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

BENCH_TARGET_AVX512 std::uint64_t SumAvx512(const WordRows& rows) {
  __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    std::ptrdiff_t x = 0;
    // Four vectors of 32 words a turn. A row of 165 words takes one turn, then a full vector and a
    // masked one of 5 words in the loop below.
    for (; x + 128 <= rows.words; x += 128) {
      a0 = _mm512_add_epi16(a0, _mm512_loadu_si512(row + x));
      a1 = _mm512_add_epi16(a1, _mm512_loadu_si512(row + x + 32));
      a2 = _mm512_add_epi16(a2, _mm512_loadu_si512(row + x + 64));
      a3 = _mm512_add_epi16(a3, _mm512_loadu_si512(row + x + 96));
    }
    // Takes the remaining full vectors as well as the partial one, so no word-by-word loop is
    // needed. An empty remainder skips it.
    for (; x < rows.words; x += 32) {
      const std::ptrdiff_t left = rows.words - x;
      // The full vector is a case of its own because shifting a 32-bit value by 32 is undefined.
      // With 5 words left, (1 << 5) - 1 is 31 and selects the lowest five lanes.
      const __mmask32 mask = left >= 32 ? ~__mmask32{0} : (__mmask32{1} << left) - 1;
      // Lanes outside the mask are not read from memory and come back as zero, so the load cannot
      // fault past the row's end and adds nothing for them.
      a0 = _mm512_add_epi16(a0, _mm512_maskz_loadu_epi16(mask, row + x));
    }
  }
  alignas(64) std::uint16_t lanes[32];
  _mm512_store_si512(lanes, _mm512_add_epi16(_mm512_add_epi16(a0, a1), _mm512_add_epi16(a2, a3)));
  // The masked load has already put the row ends into a0, hence a rest of 0.
  return LaneSum(lanes, 0);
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
      // Zeroed lanes leave an OR unchanged, just as they leave a sum.
      o0 = _mm512_or_si512(o0, _mm512_maskz_loadu_epi16(mask, row + x));
    }
  }
  // Folds eight 64-bit lanes into one, so the result packs the OR of four interleaved groups of
  // words rather than a single 16-bit value.
  return static_cast<std::uint64_t>(
      _mm512_reduce_or_epi64(_mm512_or_si512(_mm512_or_si512(o0, o1), _mm512_or_si512(o2, o3))));
}

}  // namespace bench_kit::kernels

#pragma GCC diagnostic pop
#endif
