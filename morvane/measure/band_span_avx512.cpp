// The band count of a span in 512-bit vectors: 32 pixels at a time, the
// span's end with a masked load. The pixels in the band are packed 16 at a
// time, widened to 32 bits for a compress and narrowed back (a compress of
// 16-bit lanes needs a later instruction set).
#include "morvane/measure/internal/band_span.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace morvane::internal {
namespace {

// Stores the levels of v's pixels in `mask` at levels[n] on, where 16 have
// room; n moves past them.
MEASURE_TARGET_AVX512 inline void Pack(__m256i v, __mmask16 mask, std::int16_t* levels, int& n) {
  const __m512i taken = _mm512_maskz_compress_epi32(mask, _mm512_cvtepi16_epi32(v));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(levels + n), _mm512_cvtepi32_epi16(taken));
  n += __builtin_popcount(mask);
}

// With kTallyTop the pixels at the band's top are tallied in vector lanes
// rather than packed; without kPack the pixels in the band are counted group
// by group. `flatten`: the sums and the packed count stay in registers only
// with the group inlined.
template <bool kTallyTop, bool kPack>
MEASURE_TARGET_AVX512 __attribute__((flatten)) std::int64_t CountBand(const std::int16_t* row, int first, int last,
                                                                      std::int16_t low, std::int16_t top,
                                                                      PackedLevels& packed) {
  std::int16_t* const levels = packed.levels;
  int n = packed.n;
  const __m512i low_v = _mm512_set1_epi16(low), top_v = _mm512_set1_epi16(top), ones = _mm512_set1_epi16(1);
  const __m512i width = _mm512_set1_epi16(static_cast<std::int16_t>(top - low));
  // Pairs of pixels above the band added into 32-bit lanes: exact over the
  // widest row (2048 pixels, 2^15 each).
  __m512i above = _mm512_setzero_si512();
  // The pixels at the top, at most one per lane for each 32 pixels.
  __m512i at_top = _mm512_setzero_si512();
  // The pixels of `fresh` among the 32 from p: those above the band summed,
  // those in it (v - low, as an unsigned distance, at most top - low) packed.
  const auto group = [&](const std::int16_t* p, __mmask32 fresh) MEASURE_TARGET_AVX512 {
    const __m512i v = _mm512_maskz_loadu_epi16(fresh, p);
    const __mmask32 over = _mm512_mask_cmpgt_epi16_mask(fresh, v, top_v);
    above = _mm512_add_epi32(above, _mm512_madd_epi16(_mm512_maskz_mov_epi16(over, v), ones));
    __mmask32 in = _mm512_mask_cmple_epu16_mask(fresh, _mm512_sub_epi16(v, low_v), width);
    if constexpr (kTallyTop) {
      const __mmask32 at = _mm512_mask_cmpeq_epi16_mask(fresh, v, top_v);
      at_top = _mm512_mask_add_epi16(at_top, at, at_top, ones);
      in &= ~at;
    }
    if constexpr (!kPack) {
      for (; in != 0; in &= in - 1) ++packed.counts[p[__builtin_ctz(in)]];
      return;
    }
    // Most groups usually hold none: a band's pixels lie on a ring about the
    // beam, which this branch follows, where a loop per group would follow
    // the noise.
    if (in == 0) return;
    Pack(_mm512_castsi512_si256(v), static_cast<__mmask16>(in), levels, n);
    Pack(_mm512_extracti64x4_epi64(v, 1), static_cast<__mmask16>(in >> 16), levels, n);
    if (n > PackedLevels::kSize - 32) {
      packed.n = n;
      packed.Count();
      n = 0;
    }
  };
  int x = first;
  for (; x + 32 <= last + 1; x += 32) group(row + x, ~__mmask32{0});
  if (x <= last) group(row + x, (__mmask32{1} << (last + 1 - x)) - 1);
  packed.n = n;
  if constexpr (kTallyTop) {
    packed.counts[top] += static_cast<std::uint32_t>(_mm512_reduce_add_epi32(_mm512_madd_epi16(at_top, ones)));
  }
  return _mm512_reduce_add_epi32(above);
}

}  // namespace

MEASURE_TARGET_AVX512 std::int64_t CountBandSpanAvx512(const std::int16_t* row, int first, int last, std::int16_t low,
                                                       std::int16_t top, PackedLevels& packed, bool tally_top) {
  if (last - first + 1 < kPackedSpan) {
    return tally_top ? CountBand<true, false>(row, first, last, low, top, packed)
                     : CountBand<false, false>(row, first, last, low, top, packed);
  }
  return tally_top ? CountBand<true, true>(row, first, last, low, top, packed)
                   : CountBand<false, true>(row, first, last, low, top, packed);
}

}  // namespace morvane::internal

#pragma GCC diagnostic pop
#endif
