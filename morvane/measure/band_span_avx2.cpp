// The band count of a span in 256-bit vectors: 32 pixels at a time, the
// span's end through the span's last 32 pixels, those already taken left out
// (a short span's end through a padded copy, or one by one when nothing lies
// below the band). The pixels in the band are packed 8 at a time by a
// shuffle looked up by their mask.
#include <algorithm>
#include <array>

#include "morvane/measure/internal/band_span.h"
#include "morvane/measure/internal/lanes.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {
namespace {

// Per mask of 8 pixels, the bytes of those pixels (16-bit levels) in order,
// the rest zero.
constexpr std::array<std::array<std::int8_t, 16>, 256> kPackShuffles = [] {
  std::array<std::array<std::int8_t, 16>, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      if ((mask >> i & 1) == 0) continue;
      table[mask][2 * n] = static_cast<std::int8_t>(2 * i);
      table[mask][2 * n + 1] = static_cast<std::int8_t>(2 * i + 1);
      ++n;
    }
    for (int j = 2 * n; j < 16; ++j) table[mask][j] = -128;
  }
  return table;
}();

// Stores the levels of v's pixels in `mask` (8 bits) at levels[n] on, where 8
// have room; n moves past them.
MORVANE_TARGET_AVX2 inline void Pack(__m128i v, unsigned mask, std::int16_t* levels, int& n) {
  const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPackShuffles[mask].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + n), _mm_shuffle_epi8(v, shuffle));
  n += __builtin_popcount(mask);
}

MORVANE_TARGET_AVX2 inline __m256i Load(const std::int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// With kTallyTop the pixels at the band's top are tallied in vector lanes
// rather than counted one by one; without kPack the pixels in the band are
// counted group by group. `flatten`: the sums and the packed count stay in
// registers only with the group inlined.
template <bool kTallyTop, bool kPack>
MORVANE_TARGET_AVX2 __attribute__((flatten)) std::int64_t CountBand(const std::int16_t* row, int first, int last,
                                                                    std::int16_t low, std::int16_t top,
                                                                    PackedLevels& packed) {
  std::uint32_t* const counts = packed.counts;
  std::int16_t* const levels = packed.levels;
  int n = packed.n;
  const __m256i low_v = _mm256_set1_epi16(low), top_v = _mm256_set1_epi16(top);
  // Pairs of pixels above the band added into 32-bit lanes, negated (each
  // pixel times its compare's -1): exact over the widest row (2048 pixels,
  // 2^15 each).
  __m256i minus_above = _mm256_setzero_si256();
  // The pixels at the top, at most two per lane for each 32 pixels: 16 bits
  // hold the widest row's.
  __m256i at_top = _mm256_setzero_si256();
  // 32 pixels from p, those from pixel `skip` on: those above the band
  // summed, those in it packed.
  const auto group = [&](const std::int16_t* p, int skip) MORVANE_TARGET_AVX2 {
    __m256i a = Load(p), b = Load(p + 16);
    __m256i over_a = _mm256_cmpgt_epi16(a, top_v), over_b = _mm256_cmpgt_epi16(b, top_v);
    __m256i fresh_a = _mm256_set1_epi16(-1), fresh_b = fresh_a;
    if (skip > 0) {
      const __m256i index = _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
      const __m256i before = _mm256_set1_epi16(static_cast<std::int16_t>(skip - 1));
      fresh_a = _mm256_cmpgt_epi16(index, before);
      fresh_b = _mm256_cmpgt_epi16(_mm256_add_epi16(index, _mm256_set1_epi16(16)), before);
      over_a = _mm256_and_si256(over_a, fresh_a);
      over_b = _mm256_and_si256(over_b, fresh_b);
    }
    minus_above = _mm256_add_epi32(minus_above, _mm256_madd_epi16(a, over_a));
    minus_above = _mm256_add_epi32(minus_above, _mm256_madd_epi16(b, over_b));
    // The pixels outside the band (or taken before `skip`).
    __m256i out_a = _mm256_or_si256(_mm256_cmpgt_epi16(low_v, a), over_a);
    __m256i out_b = _mm256_or_si256(_mm256_cmpgt_epi16(low_v, b), over_b);
    if constexpr (kTallyTop) {
      const __m256i top_a = _mm256_and_si256(_mm256_cmpeq_epi16(a, top_v), fresh_a);
      const __m256i top_b = _mm256_and_si256(_mm256_cmpeq_epi16(b, top_v), fresh_b);
      at_top = _mm256_sub_epi16(_mm256_sub_epi16(at_top, top_a), top_b);
      out_a = _mm256_or_si256(out_a, top_a);
      out_b = _mm256_or_si256(out_b, top_b);
    }
    // One bit per pixel in the pixels' order: the packing interleaves the
    // two vectors' halves, which one permute puts back, where undoing it
    // per pixel would cost a few instructions for each pixel packed.
    const __m256i bytes = _mm256_packs_epi16(out_a, out_b);
    auto in = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(bytes, 0xd8)));
    in &= ~0u << skip;
    if constexpr (!kPack) {
      for (; in != 0; in &= in - 1) ++counts[p[__builtin_ctz(in)]];
      return;
    }
    // Most groups usually hold none: a band's pixels lie on a ring about the
    // beam, which this branch follows, where a loop per group would follow
    // the noise.
    if (in == 0) return;
    Pack(_mm256_castsi256_si128(a), in & 0xff, levels, n);
    Pack(_mm256_extracti128_si256(a, 1), in >> 8 & 0xff, levels, n);
    Pack(_mm256_castsi256_si128(b), in >> 16 & 0xff, levels, n);
    Pack(_mm256_extracti128_si256(b, 1), in >> 24, levels, n);
    if (n > PackedLevels::kSize - 32) {
      packed.n = n;
      packed.Count();
      n = 0;
    }
  };
  int x = first;
  for (; x + 32 <= last + 1; x += 32) group(row + x, 0);
  if (x <= last && last + 1 - first >= 32) {
    // The span's last 32 pixels, those before x taken already.
    group(row + last - 31, x - (last - 31));
    x = last + 1;
  } else if (x <= last && low > -32768) {
    // A short span through a copy, padded below the band.
    alignas(32) std::int16_t rest[32];
    std::fill(rest, rest + 32, static_cast<std::int16_t>(low - 1));
    std::copy(row + x, row + last + 1, rest);
    group(rest, 0);
    x = last + 1;
  }
  packed.n = n;
  std::int64_t total = -std::int64_t{SumLanes(minus_above)};
  if constexpr (kTallyTop) {
    counts[top] += static_cast<std::uint32_t>(SumLanes(_mm256_madd_epi16(at_top, _mm256_set1_epi16(1))));
  }
  for (; x <= last; ++x) {
    const int v = row[x];
    counts[v] += (v >= low) & (v <= top);
    total += v > top ? v : 0;
  }
  return total;
}

}  // namespace

MORVANE_TARGET_AVX2 std::int64_t CountBandSpanAvx2(const std::int16_t* row, int first, int last, std::int16_t low,
                                                   std::int16_t top, PackedLevels& packed, bool tally_top) {
  if (last - first + 1 < kPackedSpan) {
    return tally_top ? CountBand<true, false>(row, first, last, low, top, packed)
                     : CountBand<false, false>(row, first, last, low, top, packed);
  }
  return tally_top ? CountBand<true, true>(row, first, last, low, top, packed)
                   : CountBand<false, true>(row, first, last, low, top, packed);
}

}  // namespace morvane::internal
#endif
