// The yardstick in 256-bit vectors: four accumulators, the row's end word by
// word.
#include "bench/read_pass_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace bench_kit::kernels {
namespace {

// An unaligned load, because neither the start of a row nor its stride is required to be a
// multiple of 32 bytes.
MORVANE_TARGET_AVX2 inline __m256i Load(const std::int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

MORVANE_TARGET_AVX2 std::uint64_t SumAvx2(const WordRows& rows) {
  __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
  std::uint16_t rest = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    std::ptrdiff_t x = 0;
    // Four vectors of 16 words a turn, each with its own accumulator, so that no add waits for the
    // one before it. A row of 100 words takes one such turn, two single vectors and then 4 words
    // into rest.
    for (; x + 64 <= rows.words; x += 64) {
      a0 = _mm256_add_epi16(a0, Load(row + x));
      a1 = _mm256_add_epi16(a1, Load(row + x + 16));
      a2 = _mm256_add_epi16(a2, Load(row + x + 32));
      a3 = _mm256_add_epi16(a3, Load(row + x + 48));
    }
    for (; x + 16 <= rows.words; x += 16) a0 = _mm256_add_epi16(a0, Load(row + x));
    for (; x < rows.words; ++x) rest = static_cast<std::uint16_t>(rest + row[x]);
  }
  // The aligned store below requires this 32-byte alignment.
  alignas(32) std::uint16_t lanes[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes),
                     _mm256_add_epi16(_mm256_add_epi16(a0, a1), _mm256_add_epi16(a2, a3)));
  return LaneSum(lanes, rest);
}

MORVANE_TARGET_AVX2 std::uint64_t LoadAvx2(const WordRows& rows) {
  __m256i o0 = _mm256_setzero_si256(), o1 = o0, o2 = o0, o3 = o0;
  std::uint16_t rest = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    std::ptrdiff_t x = 0;
    for (; x + 64 <= rows.words; x += 64) {
      o0 = _mm256_or_si256(o0, Load(row + x));
      o1 = _mm256_or_si256(o1, Load(row + x + 16));
      o2 = _mm256_or_si256(o2, Load(row + x + 32));
      o3 = _mm256_or_si256(o3, Load(row + x + 48));
    }
    // The bounds of both vector loops keep each load inside the row, so padding between rows is
    // not read.
    for (; x + 16 <= rows.words; x += 16) o0 = _mm256_or_si256(o0, Load(row + x));
    for (; x < rows.words; ++x) rest |= static_cast<std::uint16_t>(row[x]);
  }
  const __m256i o = _mm256_or_si256(_mm256_or_si256(o0, o1), _mm256_or_si256(o2, o3));
  // Each zero byte of o sets one mask bit. The value depends on all four accumulators and on rest,
  // which keeps the compiler from dropping the loads. The mask is a signed int, so with every byte
  // zero it widens to 64 set bits.
  return static_cast<std::uint64_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(o, _mm256_setzero_si256()))) ^ rest;
}

}  // namespace bench_kit::kernels
#endif
