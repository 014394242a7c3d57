// The yardstick in 128-bit vectors, the x86-64 baseline: four accumulators,
// the row's end word by word.
#include "bench/read_pass_kernels.h"

#if defined(__x86_64__)
#include <emmintrin.h>

namespace bench_kit::kernels {
namespace {

// Rows may start at any address, so the load must not assume 16-byte alignment.
inline __m128i Load(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

}  // namespace

std::uint64_t SumSse2(const WordRows& rows) {
  __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
  std::uint16_t rest = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    std::ptrdiff_t x = 0;
    // Four vectors of 8 words a turn, one for each accumulator. A row of 45 words takes one turn,
    // one single vector and then 5 words into rest.
    for (; x + 32 <= rows.words; x += 32) {
      a0 = _mm_add_epi16(a0, Load(row + x));
      a1 = _mm_add_epi16(a1, Load(row + x + 8));
      a2 = _mm_add_epi16(a2, Load(row + x + 16));
      a3 = _mm_add_epi16(a3, Load(row + x + 24));
    }
    // Whole vectors left over go into a0 alone; the four accumulators are joined after the last
    // row, so it does not matter which one takes them.
    for (; x + 8 <= rows.words; x += 8) a0 = _mm_add_epi16(a0, Load(row + x));
    for (; x < rows.words; ++x) rest = static_cast<std::uint16_t>(rest + row[x]);
  }
  // Aligned to 16 bytes, as the store below requires.
  alignas(16) std::uint16_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi16(_mm_add_epi16(a0, a1), _mm_add_epi16(a2, a3)));
  return LaneSum(lanes, rest);
}

std::uint64_t LoadSse2(const WordRows& rows) {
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
  // The mask has one bit for each zero byte of o, so an all-zero frame gives 0xFFFF. Mixing in
  // rest makes the result depend on the tail words too, and so none of the reads can be optimised
  // away.
  return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(o, _mm_setzero_si128()))) ^ rest;
}

}  // namespace bench_kit::kernels
#endif
