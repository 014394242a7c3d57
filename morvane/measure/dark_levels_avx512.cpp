// The dark levels' count in 512-bit vectors: 64 pixels at a time, the span's
// end with a masked load.
#include <algorithm>

#include "morvane/measure/internal/dark_levels.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace morvane::internal {
namespace {

// A pixel's distance above the first dark level rotated right by the step's
// bits (`right`, and `left` = 16 - right): the index of its dark level for a
// dark pixel (a whole number of steps: the bits that come round are 0), 12 or
// more for any other (the valley: no pixel lies below it, so the 16-bit
// distance is exact). Packed to bytes with signed saturation, the indices
// below 12 stay.
MEASURE_TARGET_AVX512 inline __m512i DarkIndex(__m512i v, __m512i first_level, __m512i right, __m512i left) {
  const __m512i d = _mm512_sub_epi16(v, first_level);
  return _mm512_or_si512(_mm512_srlv_epi16(d, right), _mm512_sllv_epi16(d, left));
}

// Adds the byte tallies into the pairs' sums and clears them.
template <int kPairs>
MEASURE_TARGET_AVX512 inline void FlushPairs(__m512i (&tally)[kPairs], DarkLevels& dark) {
  const __m512i low_nibbles = _mm512_set1_epi8(15), zero = _mm512_setzero_si512();
#pragma GCC unroll 6
  for (int j = 0; j < kPairs; ++j) {
    __m512i* const even = reinterpret_cast<__m512i*>(dark.even[j]);
    __m512i* const both = reinterpret_cast<__m512i*>(dark.both[j]);
    _mm512_store_si512(even, _mm512_add_epi64(_mm512_load_si512(even),
                                              _mm512_sad_epu8(_mm512_and_si512(tally[j], low_nibbles), zero)));
    _mm512_store_si512(both, _mm512_add_epi64(_mm512_load_si512(both), _mm512_sad_epu8(tally[j], zero)));
    tally[j] = zero;
  }
}

template <int kPairs, class Into>
MEASURE_TARGET_AVX512 inline int CountSpanDark(const std::int16_t* __restrict row, int first, int last,
                                               DarkLevels& dark, Into& counts) {
  __m512i tally[kPairs] = {}, table[kPairs];
#pragma GCC unroll 6
  for (int j = 0; j < kPairs; ++j) {
    table[j] = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(PairTable(j).bytes)));
  }
  const __m512i first_level = _mm512_set1_epi16(dark.first);
  const int bits = __builtin_ctz(static_cast<unsigned>(dark.step));
  const __m512i right = _mm512_set1_epi16(static_cast<short>(bits));
  const __m512i left = _mm512_set1_epi16(static_cast<short>(16 - bits));
  const __m512i last_index = _mm512_set1_epi8(2 * kPairs - 1), past_last = _mm512_set1_epi8(2 * kPairs);
  const __m512i last_index16 = _mm512_set1_epi16(2 * kPairs - 1);
  // Past the span: a distance of 0xffff, off the dark levels.
  const __m512i outside = _mm512_set1_epi16(static_cast<short>(dark.first - 1));
  int others = 0, blocks = 0;
  for (int x = first; x <= last; x += 64) {
    const int n = std::min(64, last + 1 - x);
    __m512i low, high;
    if (n == 64) {
      low = _mm512_loadu_si512(row + x);
      high = _mm512_loadu_si512(row + x + 32);
    } else {
      const std::uint64_t in = (std::uint64_t{1} << n) - 1;
      low = _mm512_mask_loadu_epi16(outside, static_cast<__mmask32>(in), row + x);
      high = _mm512_mask_loadu_epi16(outside, static_cast<__mmask32>(in >> 32), row + x + 32);
    }
    low = DarkIndex(low, first_level, right, left);
    high = DarkIndex(high, first_level, right, left);
    // Bytes in the order of 128-bit lanes of low, then high: only counts.
    const __m512i indices = _mm512_packs_epi16(low, high);
    if (_mm512_cmpgt_epu8_mask(indices, last_index) != 0) {
      std::uint64_t off =
          _mm512_cmpgt_epu16_mask(low, last_index16) | std::uint64_t{_mm512_cmpgt_epu16_mask(high, last_index16)} << 32;
      if (n < 64) off &= (std::uint64_t{1} << n) - 1;
      const int n_off = __builtin_popcountll(off);
      others += n_off;
      if (n == 64 ? CountOthers<64>(row + x, off, n_off, counts) : CountOthers<0>(row + x, off, n_off, counts)) {
        continue;
      }
    }
    // The indices past the levels tallied as 2 * kPairs, which every table
    // leaves out.
    const __m512i clamped = _mm512_min_epu8(indices, past_last);
#pragma GCC unroll 6
    for (int j = 0; j < kPairs; ++j) tally[j] = _mm512_add_epi8(tally[j], _mm512_shuffle_epi8(table[j], clamped));
    if (++blocks == kNibbleBlocks) {
      FlushPairs(tally, dark);
      blocks = 0;
    }
  }
  FlushPairs(tally, dark);
  return others;
}

template <class Into>
MEASURE_TARGET_AVX512 inline int CountSpanPairs(const std::int16_t* row, int first, int last, DarkLevels& dark,
                                                Into& into) {
  static_assert(kDarkPairs == 6);
  switch (dark.pairs) {
    case 1:
      return CountSpanDark<1>(row, first, last, dark, into);
    case 2:
      return CountSpanDark<2>(row, first, last, dark, into);
    case 3:
      return CountSpanDark<3>(row, first, last, dark, into);
    case 4:
      return CountSpanDark<4>(row, first, last, dark, into);
    case 5:
      return CountSpanDark<5>(row, first, last, dark, into);
    default:
      return CountSpanDark<6>(row, first, last, dark, into);
  }
}

}  // namespace

MEASURE_TARGET_AVX512 int CountSpanDarkAvx512(const std::int16_t* row, int first, int last, DarkLevels& dark,
                                              AllLevels& into) {
  return CountSpanPairs(row, first, last, dark, into);
}

MEASURE_TARGET_AVX512 int CountSpanDarkAvx512(const std::int16_t* row, int first, int last, DarkLevels& dark,
                                              BandLevels& into) {
  return CountSpanPairs(row, first, last, dark, into);
}

}  // namespace morvane::internal

#pragma GCC diagnostic pop
#endif
