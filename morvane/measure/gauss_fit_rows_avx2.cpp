// The AVX2 build of the Gaussian fit's blocks of eight columns: the eight rows in two vectors of
// four doubles (rows 0-3, rows 4-7). Each row's eight counts at x .. x + 7
// come as two 64-bit lanes of four counts, so a column of four rows needs only
// an in-lane byte shuffle to stand one count in each 64-bit lane, and the
// conversion to double is an integer or and one subtraction (no conversion
// instruction, which takes the shuffle port twice per four rows): a count v
// as the double 2^52 + (v + 2^15), less that offset, exactly.
#include <algorithm>
#include <cstdint>

#include "morvane/measure/internal/gauss_fit_band.h"
#include "morvane/measure/internal/lanes.h"
#include "morvane/lib/vector_level.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values (in the functions below that inline them too).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace morvane::internal::fit {
namespace {

// Byte shuffles that take word c of each 64-bit lane: zero-extended into the
// lane (kWordPick), or spread over the lane's four words (kWordSpread).
struct alignas(32) WordShuffle {
  std::int8_t at[32];
};
constexpr WordShuffle MakeWordShuffle(int c, bool spread) {
  WordShuffle shuffle{};
  for (int byte = 0; byte < 32; ++byte) {
    const int lane_start = byte % 16 / 8 * 8, in_lane = byte % 8;
    const bool take = spread || in_lane < 2;
    shuffle.at[byte] = static_cast<std::int8_t>(take ? lane_start + 2 * c + in_lane % 2 : -128);
  }
  return shuffle;
}
constexpr WordShuffle kWordPick[4] = {MakeWordShuffle(0, false), MakeWordShuffle(1, false), MakeWordShuffle(2, false),
                                      MakeWordShuffle(3, false)};
constexpr WordShuffle kWordSpread[4] = {MakeWordShuffle(0, true), MakeWordShuffle(1, true), MakeWordShuffle(2, true),
                                        MakeWordShuffle(3, true)};

MORVANE_TARGET_AVX2 inline __m256i Word(__m256i lanes, const WordShuffle& shuffle) {
  return _mm256_shuffle_epi8(lanes, _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle.at)));
}

// The band's rows at columns x .. x + 7, in counts: quads[h][g] holds columns
// 4g .. 4g + 3 of rows 4h .. 4h + 3, row 4h + i in 64-bit lane i.
MORVANE_TARGET_AVX2 inline void LoadRowLanes(const Band& band, int x, __m256i (&quads)[2][2]) {
  auto row = [&](int k)
                 MORVANE_TARGET_AVX2 { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(band.rows[k] + x)); };
  auto rows = [&](int k) MORVANE_TARGET_AVX2 {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(row(k)), row(k + 2), 1);
  };
  const __m128i shift = _mm_cvtsi32_si128(band.shift);
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const __m256i even = _mm256_sra_epi16(rows(4 * h), shift), odd = _mm256_sra_epi16(rows(4 * h + 1), shift);
    quads[h][0] = _mm256_unpacklo_epi64(even, odd);
    quads[h][1] = _mm256_unpackhi_epi64(even, odd);
  }
}

// Four rows' sums as one vector: lanes holds rows 4h .. 4h + 3 of all eight.
MORVANE_TARGET_AVX2 inline __m256d Half(const LanesF& lanes, int h) {
  return _mm256_loadu_pd(reinterpret_cast<const double*>(&lanes) + 4 * h);
}
MORVANE_TARGET_AVX2 inline void SetHalf(LanesF& lanes, int h, __m256d v) {
  _mm256_storeu_pd(reinterpret_cast<double*>(&lanes) + 4 * h, v);
}
MORVANE_TARGET_AVX2 inline __m256i Half(const Lanes64& lanes, int h) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&lanes) + h);
}
MORVANE_TARGET_AVX2 inline void SetHalf(Lanes64& lanes, int h, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&lanes) + h, v);
}

// The points at or below the floor in a block of eight columns at x (bright:
// the counts above it, as LoadRowLanes lays them out), into the lanes' power
// sums.
MORVANE_TARGET_AVX2 __attribute__((noinline)) void DimColumns(int x, const __m256i (&bright)[2][2],
                                                              WindowLanes& lanes) {
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    __m256i n = Half(lanes.n, h), x1 = Half(lanes.x1, h), x2 = Half(lanes.x2, h), x3 = Half(lanes.x3, h),
            x4 = Half(lanes.x4, h);
#pragma GCC unroll 8
    for (int j = 0; j < kFitBandRows; ++j) {
      const std::int64_t X = x + j - lanes.x0;
      const __m256i dim = _mm256_xor_si256(Word(bright[h][j / 4], kWordSpread[j % 4]), _mm256_set1_epi64x(-1));
      n = _mm256_sub_epi64(n, dim);  // -1 or 0 in each row
      x1 = _mm256_add_epi64(x1, _mm256_and_si256(dim, _mm256_set1_epi64x(X)));
      x2 = _mm256_add_epi64(x2, _mm256_and_si256(dim, _mm256_set1_epi64x(X * X)));
      x3 = _mm256_add_epi64(x3, _mm256_and_si256(dim, _mm256_set1_epi64x(X * X * X)));
      x4 = _mm256_add_epi64(x4, _mm256_and_si256(dim, _mm256_set1_epi64x(X * X * X * X)));
    }
    SetHalf(lanes.n, h, n), SetHalf(lanes.x1, h, x1), SetHalf(lanes.x2, h, x2);
    SetHalf(lanes.x3, h, x3), SetHalf(lanes.x4, h, x4);
  }
}

// The sum of |v| over one row's counts at columns from .. to - 1.
MORVANE_TARGET_AVX2 inline std::int64_t RowMagnitudes(const std::int16_t* row, int shift, int from, int to) {
  const __m128i by = _mm_cvtsi32_si128(shift);
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i magnitudes = _mm256_setzero_si256();
  int x = from;
  for (; x + 16 <= to; x += 16) {  // per 32-bit lane at most 2 * 32768 a step, 128 steps
    const __m256i v = _mm256_sra_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)), by);
    magnitudes = _mm256_add_epi32(magnitudes, _mm256_madd_epi16(v, _mm256_sign_epi16(ones, v)));
  }
  std::int64_t sum = SumLanesWide(magnitudes);
  for (; x < to; ++x) sum += std::abs(row[x] >> shift);
  return sum;
}
// Counts below 0 are rare: without them |v| sums to the counts' sum, and
// `any`, the or of every count, is at least their largest.
MORVANE_TARGET_AVX2 inline void CountMagnitudes(const std::int16_t* const* rows, int shift, int from, int to,
                                                bool negative, std::uint16_t any, CountSums* sums) {
  for (int k = 0; k < kCountRows; ++k) {
    sums[k].magnitudes = negative ? RowMagnitudes(rows[k], shift, from, to) : sums[k].counts;
    sums[k].largest = negative ? 32768 >> shift : any;
  }
}

}  // namespace

// The residual blocks of columns x .. end - 1 (whole blocks; returns where
// they stopped) with every sum in registers from the first block to the last
// (through memory, each block waited for the last one's stores), both halves
// of the band side by side: four independent chains of adds. The counts of a
// stretch of columns are made doubles first and kept by column, so that the
// loop over the sums has the registers to itself. The multiplication by one is
// exact: the fused form rounds once, as a plain subtraction does, but runs on
// the multipliers, which have time to spare.
MORVANE_TARGET_AVX2 int ResidualBlocksAvx2(const Band& band, int x, int end, ResidualLanes& lanes,
                                           ResidualSumsAvx2& sums) {
  constexpr int kStretch = 8 * kFitBandRows;
  alignas(32) double counts[kStretch][2][4];
  const __m256d row_factor[2] = {Half(lanes.row_factor, 0), Half(lanes.row_factor, 1)};
  const __m256d no_sign = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  __m256d r2[2] = {Half(lanes.r2, 0), Half(lanes.r2, 1)}, abs_r[2] = {Half(lanes.abs_r, 0), Half(lanes.abs_r, 1)};
  while (x + kFitBandRows <= end) {
    const int n = std::min(kStretch, (end - x) / kFitBandRows * kFitBandRows);
    for (int b = 0; b < n; b += kFitBandRows) {
      const __m256i sign = _mm256_set1_epi16(INT16_MIN), exponent = _mm256_set1_epi64x(0x4330000000000000);
      const __m256i ones = _mm256_set1_epi16(1);
      const __m256d offset = _mm256_set1_pd(0x1p52 + 0x1p15), one = _mm256_set1_pd(1.0);
      __m256i quads[2][2];
      LoadRowLanes(band, x + b, quads);
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        const __m256i pairs =
            _mm256_add_epi32(_mm256_madd_epi16(quads[h][0], ones), _mm256_madd_epi16(quads[h][1], ones));
        sums.quads[h] = reinterpret_cast<Lanes32>(_mm256_add_epi32(reinterpret_cast<__m256i>(sums.quads[h]), pairs));
#pragma GCC unroll 8
        for (int j = 0; j < kFitBandRows; ++j) {
          const __m256i offset_counts = _mm256_xor_si256(quads[h][j / 4], sign);
          const __m256i bits = _mm256_or_si256(Word(offset_counts, kWordPick[j % 4]), exponent);
          _mm256_store_pd(counts[b + j][h], _mm256_fmsub_pd(_mm256_castsi256_pd(bits), one, offset));
        }
      }
    }
#pragma GCC unroll 2
    for (int j = 0; j < n; ++j) {
      const __m256d column = _mm256_broadcast_sd(lanes.column_factor + x + j);
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        const __m256d r = _mm256_sub_pd(_mm256_mul_pd(column, row_factor[h]), _mm256_load_pd(counts[j][h]));
        r2[h] = _mm256_add_pd(r2[h], _mm256_mul_pd(r, r));
        abs_r[h] = _mm256_add_pd(abs_r[h], _mm256_and_pd(r, no_sign));
      }
    }
    x += n;
  }
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    SetHalf(lanes.r2, h, r2[h]);
    SetHalf(lanes.abs_r, h, abs_r[h]);
  }
  return x;
}

// The window blocks of columns x .. end - 1 (whole blocks; returns where they
// stopped) with the sums of ln v in registers from the first block to the last
// (through memory, each column waited for the last one's stores), both halves
// of the band side by side. A column adds ln v = 0.0 in rows at or below the
// floor, which leaves their sums as they were.
MORVANE_TARGET_AVX2 int WindowBlocksAvx2(const Band& band, int x, int end, WindowLanes& lanes) {
  const double* log_of = lanes.log_of;
  const __m256i floor = _mm256_set1_epi16(kFitFloor);
  __m256d l0[2] = {Half(lanes.l0, 0), Half(lanes.l0, 1)}, l1[2] = {Half(lanes.l1, 0), Half(lanes.l1, 1)},
          l2[2] = {Half(lanes.l2, 0), Half(lanes.l2, 1)};
  for (; x + kFitBandRows <= end; x += kFitBandRows) {
    __m256i quads[2][2], bright[2][2];
    LoadRowLanes(band, x, quads);
    __m256i any_bright = _mm256_setzero_si256(), all_bright = _mm256_set1_epi16(-1);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      bright[i / 2][i % 2] = _mm256_cmpgt_epi16(quads[i / 2][i % 2], floor);
      any_bright = _mm256_or_si256(any_bright, bright[i / 2][i % 2]);
      all_bright = _mm256_and_si256(all_bright, bright[i / 2][i % 2]);
    }
    if (_mm256_testz_si256(any_bright, any_bright)) {
      lanes.DimBlock(x);
      continue;
    }
    if (!_mm256_testc_si256(all_bright, _mm256_set1_epi16(-1))) DimColumns(x, bright, lanes);
    // The bright counts (0 elsewhere, whose log is 0.0) for scalar look-ups,
    // four columns of a row in each 64-bit word (a gather of four is slower
    // than four loads on some processors).
    alignas(32) std::uint64_t at[2][2][4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(at[i / 2][i % 2]),
                         _mm256_and_si256(quads[i / 2][i % 2], bright[i / 2][i % 2]));
    }
    // Read back from memory: the compiler would take each index out of the
    // registers, which costs more than the look-up.
    __asm__("" : "+m"(at));
#pragma GCC unroll 2
    for (int g = 0; g < 2; ++g) {
      std::uint64_t rows[2][4];  // row 4h + i's columns 4g .. 4g + 3
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) rows[i / 4][i % 4] = at[i / 4][g][i % 4];
#pragma GCC unroll 4
      for (int c = 0; c < 4; ++c) {
        const double X = static_cast<double>(x + 4 * g + c - lanes.x0);
        const __m256d by_x = _mm256_set1_pd(X), by_x2 = _mm256_set1_pd(X * X);
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
          auto log_at = [&](int i) { return log_of[rows[h][i] >> (16 * c) & 0xffff]; };
          const __m256d l = _mm256_set_pd(log_at(3), log_at(2), log_at(1), log_at(0));
          l0[h] = _mm256_add_pd(l0[h], l);
          l1[h] = _mm256_add_pd(l1[h], _mm256_mul_pd(by_x, l));
          l2[h] = _mm256_add_pd(l2[h], _mm256_mul_pd(by_x2, l));
        }
      }
    }
  }
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) SetHalf(lanes.l0, h, l0[h]), SetHalf(lanes.l1, h, l1[h]), SetHalf(lanes.l2, h, l2[h]);
  return x;
}

MORVANE_TARGET_AVX2 void CountSumsAvx2(const std::int16_t* const* rows, int shift, int from, int to, CountSums* sums) {
  const __m128i by = _mm_cvtsi32_si128(shift);
  const __m256i ones = _mm256_set1_epi16(1), low = _mm256_set1_epi64x(0xffffffff);
  // A 32-bit lane takes a pair of squares, at most 2 (32768 >> shift)^2 <= 2^31,
  // a step: as many steps as it holds unsigned, then into 64 bits.
  const std::int64_t top = 32768 >> shift;
  const int steps = static_cast<int>(std::min<std::int64_t>(0xffffffff / (2 * top * top), kMaxFrameCols));
  __m256i squares[kCountRows], counts[kCountRows], signs = _mm256_setzero_si256();
#pragma GCC unroll 4
  for (int k = 0; k < kCountRows; ++k) squares[k] = counts[k] = _mm256_setzero_si256();
  int x = from;
  // 2^shift counts add up within 16 bits: the counts' sums go through 16-bit
  // lanes first (the multiply-adds are the slow part).
  const int in_words = std::min(1 << shift, 16);
  while (x + 16 <= to) {
    const int stop = std::min(to, x + 16 * steps);
    __m256i pairs[kCountRows];
#pragma GCC unroll 4
    for (int k = 0; k < kCountRows; ++k) pairs[k] = _mm256_setzero_si256();
    while (x + 16 <= stop) {
      __m256i words[kCountRows];
#pragma GCC unroll 4
      for (int k = 0; k < kCountRows; ++k) words[k] = _mm256_setzero_si256();
      for (int i = 0; i < in_words && x + 16 <= stop; ++i, x += 16) {
#pragma GCC unroll 4
        for (int k = 0; k < kCountRows; ++k) {
          const __m256i v = _mm256_sra_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x)), by);
          pairs[k] = _mm256_add_epi32(pairs[k], _mm256_madd_epi16(v, v));
          words[k] = _mm256_add_epi16(words[k], v);
          signs = _mm256_or_si256(signs, v);
        }
      }
#pragma GCC unroll 4
      for (int k = 0; k < kCountRows; ++k) {  // at most 2 * 32768 a step, 128 steps
        counts[k] = _mm256_add_epi32(counts[k], _mm256_madd_epi16(words[k], ones));
      }
    }
#pragma GCC unroll 4
    for (int k = 0; k < kCountRows; ++k) {
      squares[k] = _mm256_add_epi64(squares[k],
                                    _mm256_add_epi64(_mm256_and_si256(pairs[k], low), _mm256_srli_epi64(pairs[k], 32)));
    }
  }
  bool negative = !_mm256_testz_si256(signs, _mm256_set1_epi16(INT16_MIN));
  std::uint16_t any = OrLanes16(signs);  // without negative counts, at least their largest
  for (int k = 0; k < kCountRows; ++k) {
    sums[k] = CountSums{SumLanes64(squares[k]), 0, SumLanesWide(counts[k])};
    for (int i = x; i < to; ++i) {
      const std::int64_t v = rows[k][i] >> shift;
      sums[k].squares += v * v, sums[k].counts += v, negative |= v < 0;
      any |= static_cast<std::uint16_t>(v);
    }
  }
  CountMagnitudes(rows, shift, from, to, negative, any, sums);
}

}  // namespace morvane::internal::fit

#pragma GCC diagnostic pop

#endif
