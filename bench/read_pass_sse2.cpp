// The yardstick in 128-bit vectors, the x86-64 baseline: four accumulators,
// the row's end word by word.
#include "bench/read_pass_kernels.h"

#if defined(__x86_64__)
#include <emmintrin.h>

namespace bench_kit::kernels {
namespace {

BENCH_TARGET_SSE2 inline __m128i Load(const std::int16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

BENCH_TARGET_SSE2 std::int64_t SumSse2(const WordRows& rows) {
  const __m128i ones = _mm_set1_epi16(1);
  std::int64_t total = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    // Pairs of words added into 32-bit lanes (exact for rows of up to 2^16
    // words), added up once per row.
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    std::ptrdiff_t x = 0;
    for (; x + 32 <= rows.words; x += 32) {
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(Load(row + x), ones));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(Load(row + x + 8), ones));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(Load(row + x + 16), ones));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(Load(row + x + 24), ones));
    }
    for (; x + 8 <= rows.words; x += 8) a0 = _mm_add_epi32(a0, _mm_madd_epi16(Load(row + x), ones));
    std::int64_t rest = 0;
    for (; x < rows.words; ++x) rest += row[x];
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi32(_mm_add_epi32(a0, a1), _mm_add_epi32(a2, a3)));
    total += std::int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3] + rest;
  }
  return total;
}

BENCH_TARGET_SSE2 std::uint64_t LoadSse2(const WordRows& rows) {
  __m128i o0 = _mm_setzero_si128(), o1 = o0, o2 = o0, o3 = o0;
  std::uint16_t rest = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    std::ptrdiff_t x = 0;
    for (; x + 32 <= rows.words; x += 32) {
      o0 = _mm_or_si128(o0, Load(row + x));
      o1 = _mm_or_si128(o1, Load(row + x + 8));
      o2 = _mm_or_si128(o2, Load(row + x + 16));
      o3 = _mm_or_si128(o3, Load(row + x + 24));
    }
    for (; x + 8 <= rows.words; x += 8) o0 = _mm_or_si128(o0, Load(row + x));
    for (; x < rows.words; ++x) rest |= static_cast<std::uint16_t>(row[x]);
  }
  const __m128i o = _mm_or_si128(_mm_or_si128(o0, o1), _mm_or_si128(o2, o3));
  return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(o, _mm_setzero_si128()))) ^ rest;
}

}  // namespace bench_kit::kernels
#endif
