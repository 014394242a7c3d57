// The dark levels' count in 256-bit vectors: 32 pixels at a time, the span's
// end through a padded copy.
#include <algorithm>

#include "morvane/measure/internal/dark_levels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {
namespace {

// A pixel's distance above the first dark level rotated right by the step's
// bits (`right`, and `left` = 16 - right): the index of its dark level for a
// dark pixel (a whole number of steps: the bits that come round are 0), 12 or
// more for any other (the valley: no pixel lies below it, so the 16-bit
// distance is exact). Packed to bytes with signed saturation, the indices
// below 12 stay. Shifts of every lane by the same count take fewer of the
// processor's units than multiplies do.
MORVANE_TARGET_AVX2 inline __m256i DarkIndex(__m256i v, __m256i first_level, __m128i right, __m128i left) {
  const __m256i d = _mm256_sub_epi16(v, first_level);
  return _mm256_or_si256(_mm256_srl_epi16(d, right), _mm256_sll_epi16(d, left));
}

// Adds the byte tallies into the pairs' sums and clears them.
template <int kPairs>
MORVANE_TARGET_AVX2 inline void FlushPairs(__m256i (&tally)[kPairs], DarkLevels& dark) {
  const __m256i low_nibbles = _mm256_set1_epi8(15), zero = _mm256_setzero_si256();
#pragma GCC unroll 6
  for (int j = 0; j < kPairs; ++j) {
    __m256i* const even = reinterpret_cast<__m256i*>(dark.even[j]);
    __m256i* const both = reinterpret_cast<__m256i*>(dark.both[j]);
    _mm256_store_si256(even, _mm256_add_epi64(_mm256_load_si256(even),
                                              _mm256_sad_epu8(_mm256_and_si256(tally[j], low_nibbles), zero)));
    _mm256_store_si256(both, _mm256_add_epi64(_mm256_load_si256(both), _mm256_sad_epu8(tally[j], zero)));
    tally[j] = zero;
  }
}

// The count of one span: tallies, tables and what has gone one by one.
// A pixel's index byte is 128 - 2 * kPairs plus its dark level's number, so
// that the levels tallied lie below 128 and every other pixel has the top bit
// set (which each table look-up leaves out, and a byte mask finds at once).
template <int kPairs, class Into>
struct SpanCount {
  static constexpr int kIndexBase = 128 - 2 * kPairs;

  DarkLevels& dark;
  Into& counts;
  __m256i tally[kPairs], table[kPairs];
  __m256i first_level, past_last, index_base;
  __m128i right, left;
  // The quick indices: levels a count apart from `first`, a multiple of the
  // count and at most 243 counts (with the ones tallied after it, within a
  // byte), and pixels that are multiples of the count too, as a camera's are
  // (each then shifted `right` bits).
  __m256i quick_first, fraction_bits;
  bool quick;
  int others = 0, blocks = 0;

  MORVANE_TARGET_AVX2 SpanCount(DarkLevels& levels, Into& into) : dark(levels), counts(into) {
#pragma GCC unroll 6
    for (int j = 0; j < kPairs; ++j) {
      alignas(16) std::int8_t bytes[16] = {};
      bytes[(kIndexBase + 2 * j) & 15] = 1;
      bytes[(kIndexBase + 2 * j + 1) & 15] = 16;
      tally[j] = _mm256_setzero_si256();
      table[j] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
    }
    first_level = _mm256_set1_epi16(dark.first);
    const int bits = __builtin_ctz(static_cast<unsigned>(dark.step));
    right = _mm_cvtsi32_si128(bits);
    left = _mm_cvtsi32_si128(16 - bits);
    past_last = _mm256_set1_epi8(2 * kPairs);
    index_base = _mm256_set1_epi8(kIndexBase);
    quick = dark.first >= 0 && (dark.first & (dark.step - 1)) == 0 && (dark.first >> bits) <= 255 - 12;
    quick_first = _mm256_set1_epi8(static_cast<char>(quick ? dark.first >> bits : 0));
    fraction_bits = _mm256_set1_epi16(static_cast<std::int16_t>(dark.step - 1));
  }

  // The indices of 32 pixels, bytes in the order of 128-bit lanes of the
  // first 16, then the last.
  MORVANE_TARGET_AVX2 __m256i Indices(const std::int16_t* block) const {
    const __m256i low =
        DarkIndex(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), first_level, right, left);
    const __m256i high =
        DarkIndex(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 16)), first_level, right, left);
    return _mm256_adds_epu8(_mm256_min_epu8(_mm256_packs_epi16(low, high), past_last), index_base);
  }

  // The same for pixels known to be multiples of the count: each pixel (at
  // or above `first`, so not negative) in counts, within a byte, less the
  // first level's counts.
  MORVANE_TARGET_AVX2 __m256i QuickIndices(__m256i low, __m256i high) const {
    const __m256i bytes = _mm256_packus_epi16(_mm256_srl_epi16(low, right), _mm256_srl_epi16(high, right));
    return _mm256_adds_epu8(_mm256_sub_epi8(bytes, quick_first), index_base);
  }

  MORVANE_TARGET_AVX2 void Tally(__m256i indices) {
#pragma GCC unroll 6
    for (int j = 0; j < kPairs; ++j) tally[j] = _mm256_add_epi8(tally[j], _mm256_shuffle_epi8(table[j], indices));
  }

  // Two blocks at most are tallied before the count of blocks is looked at.
  MORVANE_TARGET_AVX2 void Tallied(int n_blocks) {
    blocks += n_blocks;
    if (blocks >= kNibbleBlocks - 1) {
      FlushPairs(tally, dark);
      blocks = 0;
    }
  }

  // The block of n pixels (up to 32) at x, of those indices.
  MORVANE_TARGET_AVX2 void Block(const std::int16_t* row, int x, int n, __m256i indices) {
    if (_mm256_movemask_epi8(indices) != 0) {
      // In pixel order.
      std::uint64_t off = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(indices, 0xd8)));
      if (n < 32) off &= (std::uint64_t{1} << n) - 1;
      const int n_off = __builtin_popcountll(off);
      others += n_off;
      if (n == 32 ? CountOthers<32>(row + x, off, n_off, counts) : CountOthers<0>(row + x, off, n_off, counts)) {
        return;
      }
    }
    Tally(indices);
    Tallied(1);
  }
};

template <int kPairs, class Into>
MORVANE_TARGET_AVX2 inline int CountSpanDark(const std::int16_t* __restrict row, int first, int last, DarkLevels& dark,
                                             Into& counts) {
  SpanCount<kPairs, Into> c(dark, counts);
  int x = first;
  // Two whole blocks with one test of whether any pixel is off the levels
  // tallied, which few are.
  for (; x + 64 <= last + 1; x += 64) {
    __m256i a, b;
    if (c.quick) {
      const __m256i* const pixels = reinterpret_cast<const __m256i*>(row + x);
      const __m256i p0 = _mm256_loadu_si256(pixels), p1 = _mm256_loadu_si256(pixels + 1);
      const __m256i p2 = _mm256_loadu_si256(pixels + 2), p3 = _mm256_loadu_si256(pixels + 3);
      const __m256i any = _mm256_or_si256(_mm256_or_si256(p0, p1), _mm256_or_si256(p2, p3));
      if (_mm256_testz_si256(any, c.fraction_bits)) {
        a = c.QuickIndices(p0, p1);
        b = c.QuickIndices(p2, p3);
      } else {
        a = c.Indices(row + x);
        b = c.Indices(row + x + 32);
      }
    } else {
      a = c.Indices(row + x);
      b = c.Indices(row + x + 32);
    }
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) != 0) {
      c.Block(row, x, 32, a);
      c.Block(row, x + 32, 32, b);
      continue;
    }
    c.Tally(a);
    c.Tally(b);
    c.Tallied(2);
  }
  for (; x <= last; x += 32) {
    const int n = std::min(32, last + 1 - x);
    const std::int16_t* block = row + x;
    alignas(32) std::int16_t rest[32];
    if (n < 32) {
      // Past the span: a distance of 0xffff, off the dark levels.
      std::fill(rest + n, rest + 32, static_cast<std::int16_t>(dark.first - 1));
      std::copy(block, block + n, rest);
      block = rest;
    }
    c.Block(row, x, n, c.Indices(block));
  }
  FlushPairs(c.tally, dark);
  return c.others;
}

template <class Into>
MORVANE_TARGET_AVX2 inline int CountSpanPairs(const std::int16_t* row, int first, int last, DarkLevels& dark,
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

MORVANE_TARGET_AVX2 int CountSpanDarkAvx2(const std::int16_t* row, int first, int last, DarkLevels& dark,
                                          AllLevels& into) {
  return CountSpanPairs(row, first, last, dark, into);
}

MORVANE_TARGET_AVX2 int CountSpanDarkAvx2(const std::int16_t* row, int first, int last, DarkLevels& dark,
                                          BandLevels& into) {
  return CountSpanPairs(row, first, last, dark, into);
}

}  // namespace morvane::internal
#endif
