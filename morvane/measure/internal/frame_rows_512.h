// The frame-sums rows in 512-bit vectors: 32 columns at a time, the span's
// end with masked loads and stores. Built twice (frame_rows_avx512.cpp,
// frame_rows_vnni_avx512.cpp), each file defining FRAME_ROWS_TARGET first:
// the second build adds pairs of words into 32-bit lanes with one
// instruction (VNNI's dot product) where the first takes a multiply-add and
// an add, and only the second's target lets the compiler use that extension.
#pragma once

#include <cstdint>

#include "morvane/measure/internal/frame_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>

#ifndef FRAME_ROWS_TARGET
#error "FRAME_ROWS_TARGET names the build's target"
#endif

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace morvane::internal {
namespace {

// acc plus the sums of v's pairs of words, in 32-bit lanes.
template <bool kDot>
FRAME_ROWS_TARGET inline __m512i AddPairs(__m512i acc, __m512i v, __m512i ones) {
  if constexpr (kDot) {
    return _mm512_dpwssd_epi32(acc, v, ones);
  } else {
    return _mm512_add_epi32(acc, _mm512_madd_epi16(v, ones));
  }
}

FRAME_ROWS_TARGET inline std::int16_t MaxLanes(__m512i v) {
  __m256i y = _mm256_max_epi16(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
  __m128i x = _mm_max_epi16(_mm256_castsi256_si128(y), _mm256_extracti128_si256(y, 1));
  x = _mm_max_epi16(x, _mm_shuffle_epi32(x, 0x4e));
  x = _mm_max_epi16(x, _mm_shuffle_epi32(x, 0xb1));
  x = _mm_max_epi16(x, _mm_srli_epi32(x, 16));
  return static_cast<std::int16_t>(_mm_cvtsi128_si32(x));
}

FRAME_ROWS_TARGET inline std::int16_t MinLanes(__m512i v) {
  __m256i y = _mm256_min_epi16(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
  __m128i x = _mm_min_epi16(_mm256_castsi256_si128(y), _mm256_extracti128_si256(y, 1));
  x = _mm_min_epi16(x, _mm_shuffle_epi32(x, 0x4e));
  x = _mm_min_epi16(x, _mm_shuffle_epi32(x, 0xb1));
  x = _mm_min_epi16(x, _mm_srli_epi32(x, 16));
  return static_cast<std::int16_t>(_mm_cvtsi128_si32(x));
}

// Columns x..x+31 of the rows, `in` the columns of the span among them
// (the others read as nothing).
template <int kRows, bool kDot>
FRAME_ROWS_TARGET inline void SumColumns(const std::int16_t* const* rows, int x, __mmask32 in,
                                         std::int32_t* __restrict columns, std::int16_t* __restrict column_high,
                                         __m512i (&sum)[kRows], __m512i (&high)[kRows], __m512i (&low)[kRows]) {
  const __m512i ones = _mm512_set1_epi16(1), zero = _mm512_setzero_si512();
  // The lanes in 128-bit order: columns 0-3 and 8-11 of each 16 in `lo`
  // become 0-15 and 16-31 with those of `hi`.
  const __m512i first_half = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
  const __m512i second_half = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
  const bool whole = in == ~__mmask32{0};
  __m512i v[kRows];
#pragma GCC unroll 4
  for (int i = 0; i < kRows; ++i) {
    v[i] = whole ? _mm512_loadu_si512(rows[i] + x) : _mm512_maskz_loadu_epi16(in, rows[i] + x);
  }
  __m512i top = v[0];
#pragma GCC unroll 4
  for (int i = 0; i < kRows; ++i) {
    high[i] = _mm512_mask_max_epi16(high[i], in, high[i], v[i]);
    low[i] = _mm512_mask_min_epi16(low[i], in, low[i], v[i]);
    sum[i] = AddPairs<kDot>(sum[i], v[i], ones);
    if (i > 0) top = _mm512_max_epi16(top, v[i]);
  }
  __m512i lo = zero, hi = zero;
#pragma GCC unroll 4
  for (int i = 0; i < kRows; i += 2) {
    const __m512i other = i + 1 < kRows ? v[i + 1] : zero;
    lo = AddPairs<kDot>(lo, _mm512_unpacklo_epi16(v[i], other), ones);
    hi = AddPairs<kDot>(hi, _mm512_unpackhi_epi16(v[i], other), ones);
  }
  const __m512i a = _mm512_permutex2var_epi64(lo, first_half, hi);
  const __m512i b = _mm512_permutex2var_epi64(lo, second_half, hi);
  if (whole) {
    _mm512_storeu_si512(columns + x, _mm512_add_epi32(_mm512_loadu_si512(columns + x), a));
    _mm512_storeu_si512(columns + x + 16, _mm512_add_epi32(_mm512_loadu_si512(columns + x + 16), b));
    _mm512_storeu_si512(column_high + x, _mm512_max_epi16(_mm512_loadu_si512(column_high + x), top));
  } else {
    const auto in_a = static_cast<__mmask16>(in), in_b = static_cast<__mmask16>(in >> 16);
    _mm512_mask_storeu_epi32(columns + x, in_a, _mm512_add_epi32(_mm512_maskz_loadu_epi32(in_a, columns + x), a));
    _mm512_mask_storeu_epi32(columns + x + 16, in_b,
                             _mm512_add_epi32(_mm512_maskz_loadu_epi32(in_b, columns + x + 16), b));
    _mm512_mask_storeu_epi16(column_high + x, in, _mm512_max_epi16(_mm512_maskz_loadu_epi16(in, column_high + x), top));
  }
}

template <int kRows, bool kDot>
FRAME_ROWS_TARGET inline void SumRows(const std::int16_t* const* rows, int first, int last,
                                      std::int32_t* __restrict columns, std::int16_t* __restrict column_high,
                                      RowLevels* out) {
  __m512i sum[kRows], high[kRows], low[kRows];
#pragma GCC unroll 4
  for (int i = 0; i < kRows; ++i) {
    sum[i] = _mm512_setzero_si512();
    high[i] = _mm512_set1_epi16(-32768);
    low[i] = _mm512_set1_epi16(32767);
  }
  int x = first;
  for (; x + 32 <= last + 1; x += 32)
    SumColumns<kRows, kDot>(rows, x, ~__mmask32{0}, columns, column_high, sum, high, low);
  if (x <= last) {
    const auto in = static_cast<__mmask32>((std::uint64_t{1} << (last + 1 - x)) - 1);
    SumColumns<kRows, kDot>(rows, x, in, columns, column_high, sum, high, low);
  }
#pragma GCC unroll 4
  for (int i = 0; i < kRows; ++i) {
    out[i] = RowLevels{_mm512_reduce_add_epi32(sum[i]), MaxLanes(high[i]), MinLanes(low[i])};
  }
}

// rows[0..n-1] as SumRowsAvx512 takes them.
template <bool kDot>
FRAME_ROWS_TARGET inline void SumRowGroup(const std::int16_t* const* rows, int n, int first, int last,
                                          std::int32_t* columns, std::int16_t* column_high, RowLevels* out) {
  static_assert(kGroupRows == 4);
  switch (n) {
    case 1:
      return SumRows<1, kDot>(rows, first, last, columns, column_high, out);
    case 2:
      return SumRows<2, kDot>(rows, first, last, columns, column_high, out);
    case 3:
      return SumRows<3, kDot>(rows, first, last, columns, column_high, out);
    default:
      return SumRows<4, kDot>(rows, first, last, columns, column_high, out);
  }
}

}  // namespace
}  // namespace morvane::internal

#pragma GCC diagnostic pop
#endif
