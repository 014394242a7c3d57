#include "morvane/measure/gauss_fit_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "morvane/lib/vector_dispatch.h"

namespace morvane {

namespace {

// One value per row of the band: lane k is row y + k. The compiler splits
// these into the vectors of whichever build runs (vector_dispatch.h).
using Lanes16 = std::int16_t __attribute__((vector_size(16)));
using Lanes32 = std::int32_t __attribute__((vector_size(32)));
using Lanes64 = std::int64_t __attribute__((vector_size(64)));
using LanesF = double __attribute__((vector_size(64)));
static_assert(sizeof(Lanes16) / sizeof(std::int16_t) == kFitBandRows);

const std::array<double, 32768>& LogTable() {
  static const std::array<double, 32768> table = [] {
    std::array<double, 32768> t{};
    for (int i = kFitFloor + 1; i < 32768; ++i) t[i] = std::log(static_cast<double>(i));
    return t;
  }();
  return table;
}

bool Any(Lanes16 mask) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Eight columns of eight rows (columns[k] from row k) become eight columns
// across the rows (columns[j] = column j of rows 0..7).
void Transpose(Lanes16 (&columns)[kFitBandRows]) {
  auto lo16 = [](const Lanes16& a, const Lanes16& b) {
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
  };
  auto hi16 = [](const Lanes16& a, const Lanes16& b) {
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
  };
  auto lo32 = [](const Lanes16& a, const Lanes16& b) {
    return __builtin_shufflevector(a, b, 0, 1, 8, 9, 2, 3, 10, 11);
  };
  auto hi32 = [](const Lanes16& a, const Lanes16& b) {
    return __builtin_shufflevector(a, b, 4, 5, 12, 13, 6, 7, 14, 15);
  };
  auto lo64 = [](const Lanes16& a, const Lanes16& b) {
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
  };
  auto hi64 = [](const Lanes16& a, const Lanes16& b) {
    return __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
  };
  Lanes16 pairs[8], quads[8];
#pragma GCC unroll 8
  for (int i = 0; i < 4; ++i) {  // rows 2i, 2i + 1: columns 0-3, then 4-7
    pairs[2 * i] = lo16(columns[2 * i], columns[2 * i + 1]);
    pairs[2 * i + 1] = hi16(columns[2 * i], columns[2 * i + 1]);
  }
#pragma GCC unroll 8
  for (int h = 0; h < 2; ++h) {  // rows 4h .. 4h + 3: columns 0-1, 2-3, 4-5, 6-7
    const Lanes16* p = pairs + 4 * h;
    quads[4 * h] = lo32(p[0], p[2]);
    quads[4 * h + 1] = hi32(p[0], p[2]);
    quads[4 * h + 2] = lo32(p[1], p[3]);
    quads[4 * h + 3] = hi32(p[1], p[3]);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 4; ++i) {
    columns[2 * i] = lo64(quads[i], quads[i + 4]);
    columns[2 * i + 1] = hi64(quads[i], quads[i + 4]);
  }
}

// The rows of a band and the columns each one covers (first > last: none).
struct Band {
  const std::int16_t* rows[kFitBandRows];
  int first[kFitBandRows], last[kFitBandRows];
  int shift;  // fraction bits
};

// The counts of the band's eight rows at columns x .. x + 7 (rows[k] from row
// k).
void LoadRows(const Band& band, int x, Lanes16 (&rows)[kFitBandRows]) {
#pragma GCC unroll 8
  for (int k = 0; k < kFitBandRows; ++k) {
    std::memcpy(&rows[k], band.rows[k] + x, sizeof(Lanes16));
    rows[k] >>= band.shift;
  }
}

// Visits every column any row of the band covers, in column order. Where all
// eight rows cover eight columns, visitor.Block(band, x) takes them at once
// (visitor.BlockRun(band, x, end) all such blocks, where it has that);
// elsewhere visitor.Column(x, counts, active) takes one column with the rows
// that cover it (counts 0 and active 0 in the others).
template <class Visitor>
void WalkBand(const Band& band, Visitor& visitor) {
  int lo = INT_MAX, hi = INT_MIN, common_first = INT_MIN, common_last = INT_MAX;
  bool all = true;
  for (int k = 0; k < kFitBandRows; ++k) {
    if (band.first[k] > band.last[k]) {
      all = false;
      continue;
    }
    lo = std::min(lo, band.first[k]);
    hi = std::max(hi, band.last[k]);
    common_first = std::max(common_first, band.first[k]);
    common_last = std::min(common_last, band.last[k]);
  }
  if (lo > hi) return;
  if (!all || common_first > common_last) common_first = hi + 1, common_last = hi;

  int x = lo;
  auto by_column = [&](int end) {
    for (; x < end; ++x) {
      Lanes16 v, active;
#pragma GCC unroll 8
      for (int k = 0; k < kFitBandRows; ++k) {
        const bool on = x >= band.first[k] && x <= band.last[k];
        active[k] = on ? -1 : 0;
        v[k] = on ? band.rows[k][x] : 0;
      }
      visitor.Column(x, v >> band.shift, active);
    }
  };
  by_column(common_first);
  if constexpr (Visitor::kBlockRuns) {
    x = visitor.BlockRun(band, x, common_last + 1);
  } else {
    for (; x + kFitBandRows <= common_last + 1; x += kFitBandRows) visitor.Block(band, x);
  }
  by_column(hi + 1);
}

// Idle lanes add +0.0, which leaves a sum that started at +0.0 unchanged.
struct WindowLanes {
  int x0;
  LanesF l0{}, l1{}, l2{};
  Lanes64 n{}, x1{}, x2{}, x3{}, x4{};

  template <bool kAllActive>
  void Step(int x, Lanes16 v, Lanes16 active) {
    Lanes16 bright = v > kFitFloor;
    if constexpr (!kAllActive) bright &= active;
    const Lanes16 dim = active & ~bright;
    const std::int64_t X = x - x0;
    if (Any(bright)) {
      const auto& log_of = LogTable();
      const Lanes16 at = v & bright;  // 0 (log 0.0) where not bright
      const LanesF l = {log_of[at[0]], log_of[at[1]], log_of[at[2]], log_of[at[3]],
                        log_of[at[4]], log_of[at[5]], log_of[at[6]], log_of[at[7]]};
      l0 += l;
      l1 += static_cast<double>(X) * l;
      l2 += static_cast<double>(X) * static_cast<double>(X) * l;
    }
    if (Any(dim)) {
      // Through 32 bits: straight to 64, GCC 12 takes the upper lanes out one by one.
      const Lanes64 m = __builtin_convertvector(__builtin_convertvector(dim, Lanes32), Lanes64);
      n -= m;
      x1 += m & X;
      x2 += m & (X * X);
      x3 += m & (X * X * X);
      x4 += m & (X * X * X * X);
    }
  }
  void Column(int x, Lanes16 v, Lanes16 active) { Step<false>(x, v, active); }
  // Eight columns of pixels at or below the floor in every row: their power
  // sums, kept once for all the rows (exact integers).
  RowPoints every_row{};
  void DimBlock(int x) {
#pragma GCC unroll 8
    for (std::int64_t X = x - x0; X < x - x0 + kFitBandRows; ++X) every_row.Add(X);
  }
  void Block(const Band& band, int x) {
    Lanes16 columns[kFitBandRows];
    LoadRows(band, x, columns);
    Lanes16 any_bright{};
#pragma GCC unroll 8
    for (const Lanes16& c : columns) any_bright |= c > kFitFloor;
    if (!Any(any_bright)) return DimBlock(x);
    Transpose(columns);
    const Lanes16 all = ~Lanes16{};
#pragma GCC unroll 8
    for (int j = 0; j < kFitBandRows; ++j) Step<true>(x + j, columns[j], all);
  }
};

struct ResidualLanes {
  const double* column_factor;
  const SurfaceColumns* columns;
  LanesF row_factor;
  // A guess at the largest |v| of the far wings (the last vanishing stretch's,
  // once there was one), for where whole steps may begin; they check their own.
  std::int64_t wing_counts = 64;
  LanesF r2{}, abs_r{};
  Lanes32 sum_v{};

  template <bool kAllActive>
  void Step(int x, Lanes16 v, Lanes16 active) {
    const Lanes32 counts = __builtin_convertvector(v, Lanes32);
    sum_v += counts;  // 0 in idle lanes
    const LanesF r = column_factor[x] * row_factor - __builtin_convertvector(counts, LanesF);
    Lanes64 square = reinterpret_cast<Lanes64>(r * r);
    Lanes64 magnitude = reinterpret_cast<Lanes64>(r) & INT64_MAX;
    if constexpr (!kAllActive) {
      const Lanes64 m = __builtin_convertvector(__builtin_convertvector(active, Lanes32), Lanes64);
      square &= m;
      magnitude &= m;
    }
    r2 += reinterpret_cast<LanesF>(square);
    abs_r += reinterpret_cast<LanesF>(magnitude);
  }
  void Column(int x, Lanes16 v, Lanes16 active) { Step<false>(x, v, active); }
  void Block(const Band& band, int x) {
    Lanes16 columns[kFitBandRows];
    LoadRows(band, x, columns);
    Transpose(columns);
    const Lanes16 all = ~Lanes16{};
#pragma GCC unroll 8
    for (int j = 0; j < kFitBandRows; ++j) Step<true>(x + j, columns[j], all);
  }
};

// Blocks that sum every count in the lanes' sum_v.
struct NoBlockSums {
  std::int32_t Row(int) const { return 0; }
};

#if defined(__x86_64__)
// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values (in the functions below that inline them too).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// The AVX2 build of the eight-column blocks: the eight rows in two vectors of
// four doubles (rows 0-3, rows 4-7). Each row's eight counts at x .. x + 7
// come as two 64-bit lanes of four counts, so a column of four rows needs only
// an in-lane byte shuffle to stand one count in each 64-bit lane, and the
// conversion to double is an integer or and one subtraction (no conversion
// instruction, which takes the shuffle port twice per four rows): a count v
// as the double 2^52 + (v + 2^15), less that offset, exactly.
#define FIT_AVX2 __attribute__((target("avx2")))
#define FIT_AVX2_FMA __attribute__((target("avx2,fma")))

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

FIT_AVX2 inline __m256i Word(__m256i lanes, const WordShuffle& shuffle) {
  return _mm256_shuffle_epi8(lanes, _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle.at)));
}

// The band's rows at columns x .. x + 7, in counts: quads[h][g] holds columns
// 4g .. 4g + 3 of rows 4h .. 4h + 3, row 4h + i in 64-bit lane i.
FIT_AVX2 inline void LoadRowLanes(const Band& band, int x, __m256i (&quads)[2][2]) {
  auto row = [&](int k) FIT_AVX2 { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(band.rows[k] + x)); };
  auto rows = [&](int k) FIT_AVX2 { return _mm256_inserti128_si256(_mm256_castsi128_si256(row(k)), row(k + 2), 1); };
  const __m128i shift = _mm_cvtsi32_si128(band.shift);
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const __m256i even = _mm256_sra_epi16(rows(4 * h), shift), odd = _mm256_sra_epi16(rows(4 * h + 1), shift);
    quads[h][0] = _mm256_unpacklo_epi64(even, odd);
    quads[h][1] = _mm256_unpackhi_epi64(even, odd);
  }
}

// The counts of each row the AVX2 blocks took: two 32-bit parts per row, rows
// 4h .. 4h + 3 in quads[h].
struct Avx2ResidualSums {
  Lanes32 quads[2]{};
  std::int32_t Row(int k) const { return quads[k / 4][k % 4 * 2] + quads[k / 4][k % 4 * 2 + 1]; }
};

// Four rows' sums as one vector: lanes holds rows 4h .. 4h + 3 of all eight.
FIT_AVX2 inline __m256d Half(const LanesF& lanes, int h) {
  return _mm256_loadu_pd(reinterpret_cast<const double*>(&lanes) + 4 * h);
}
FIT_AVX2 inline void SetHalf(LanesF& lanes, int h, __m256d v) {
  _mm256_storeu_pd(reinterpret_cast<double*>(&lanes) + 4 * h, v);
}
FIT_AVX2 inline __m256i Half(const Lanes64& lanes, int h) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&lanes) + h);
}
FIT_AVX2 inline void SetHalf(Lanes64& lanes, int h, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&lanes) + h, v);
}

// The residual blocks of columns x .. end - 1 (whole blocks; returns where
// they stopped) with every sum in registers from the first block to the last
// (through memory, each block waited for the last one's stores), both halves
// of the band side by side: four independent chains of adds. The counts of a
// stretch of columns are made doubles first and kept by column, so that the
// loop over the sums has the registers to itself. The multiplication by one is
// exact: the fused form rounds once, as a plain subtraction does, but runs on
// the multipliers, which have time to spare.
FIT_AVX2_FMA __attribute__((noinline)) int Avx2ResidualBlocks(const Band& band, int x, int end, ResidualLanes& lanes,
                                                              Avx2ResidualSums& sums) {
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

// The points at or below the floor in a block of eight columns at x (bright:
// the counts above it, as LoadRowLanes lays them out), into the lanes' power
// sums.
FIT_AVX2 __attribute__((noinline)) void Avx2DimColumns(int x, const __m256i (&bright)[2][2], WindowLanes& lanes) {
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

// The window blocks of columns x .. end - 1 (whole blocks; returns where they
// stopped) with the sums of ln v in registers from the first block to the last
// (through memory, each column waited for the last one's stores), both halves
// of the band side by side. A column adds ln v = 0.0 in rows at or below the
// floor, which leaves their sums as they were.
FIT_AVX2 __attribute__((noinline)) int Avx2WindowBlocks(const Band& band, int x, int end, WindowLanes& lanes) {
  const double* log_of = LogTable().data();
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
    if (!_mm256_testc_si256(all_bright, _mm256_set1_epi16(-1))) Avx2DimColumns(x, bright, lanes);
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

// The sums of v^2, |v| and v over one row's counts at columns from .. to - 1.
struct CountSums {
  std::int64_t squares = 0, magnitudes = 0, counts = 0;
  std::int64_t largest = 0;  // at least the largest |v|
};
FIT_AVX2 inline std::int64_t Avx2RowMagnitudes(const std::int16_t* row, int shift, int from, int to) {
  const __m128i by = _mm_cvtsi32_si128(shift);
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i magnitudes = _mm256_setzero_si256();
  int x = from;
  for (; x + 16 <= to; x += 16) {  // per 32-bit lane at most 2 * 32768 a step, 128 steps
    const __m256i v = _mm256_sra_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)), by);
    magnitudes = _mm256_add_epi32(magnitudes, _mm256_madd_epi16(v, _mm256_sign_epi16(ones, v)));
  }
  alignas(32) std::int32_t m[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(m), magnitudes);
  std::int64_t sum = 0;
  for (const std::int32_t part : m) sum += part;
  for (; x < to; ++x) sum += std::abs(row[x] >> shift);
  return sum;
}
// Four rows side by side, so that their reads overlap (each row of a frame
// in the store starts a page of its own).
constexpr int kCountRows = 4;

// Counts below 0 are rare: without them |v| sums to the counts' sum, and
// `any`, the or of every count, is at least their largest.
FIT_AVX2 inline void CountMagnitudes(const std::int16_t* const* rows, int shift, int from, int to, bool negative,
                                     std::uint16_t any, CountSums* sums) {
  for (int k = 0; k < kCountRows; ++k) {
    sums[k].magnitudes = negative ? Avx2RowMagnitudes(rows[k], shift, from, to) : sums[k].counts;
    sums[k].largest = negative ? 32768 >> shift : any;
  }
}
FIT_AVX2 inline void Avx2CountSums(const std::int16_t* const* rows, int shift, int from, int to, CountSums* sums) {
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
  alignas(32) std::uint16_t bits[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bits), signs);
  std::uint16_t any = 0;  // without negative counts, at least their largest
  for (const std::uint16_t b : bits) any |= b;
  for (int k = 0; k < kCountRows; ++k) {
    alignas(32) std::int64_t q[4];
    alignas(32) std::int32_t c[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(q), squares[k]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), counts[k]);
    sums[k] = CountSums{};
    for (int i = 0; i < 4; ++i) sums[k].squares += q[i];
    for (int i = 0; i < 8; ++i) sums[k].counts += c[i];
    for (int i = x; i < to; ++i) {
      const std::int64_t v = rows[k][i] >> shift;
      sums[k].squares += v * v, sums[k].counts += v, negative |= v < 0;
      any |= static_cast<std::uint16_t>(v);
    }
  }
  CountMagnitudes(rows, shift, from, to, negative, any, sums);
}

// Far out in the wings the fitted surface P = column_factor * row_factor is
// so small that a row's sums come from its counts alone, in integers. With
// |P| <= 2^-66: a count v != 0 gives r = -v exactly; for v = 0, r^2 and |r|
// vanish against sums of r^2 of at least 2^-60 and of |r| of at least 2^-12,
// and what is left are whole numbers added in turn, exact while they stay
// within the binade of the sum they start from. From sums below 2^-54, the P
// of a row's first zero counts add up to less than 2^-53 (at most 2048
// columns), which the first count v != 0 rounds away. Rows that start from
// other sums, or from small ones and meet no count but 0, take the pixels'
// own way. (Where P is subnormal that way is also many times slower.)
constexpr double kVanishingFactor = 0x1p-67;

// `sum` + `whole` (a whole number), added in any number of whole steps, is
// exact: the partial sums are multiples of the ulp of `sum` within its binade.
bool AddsExactly(double sum, double whole) {
  if (!(sum > 0.0 && sum < 0x1p52)) return false;
  return whole < std::ldexp(1.0, std::ilogb(sum) + 1) - sum;  // the difference is exact
}

// The sums of r^2 and |r| after a vanishing run from `r2`, `abs_r` over
// counts with these sums; false where the pixels' own way is needed.
bool VanishedSums(const CountSums& counts, double& r2, double& abs_r) {
  const double squares = static_cast<double>(counts.squares), magnitudes = static_cast<double>(counts.magnitudes);
  if (r2 < 0x1p-54 && abs_r < 0x1p-54 && magnitudes >= 1.0) {
    r2 = squares, abs_r = magnitudes;
    return true;
  }
  if (r2 >= 0x1p-60 && abs_r >= 0x1p-12 && AddsExactly(r2, squares) && AddsExactly(abs_r, magnitudes)) {
    r2 += squares, abs_r += magnitudes;
    return true;
  }
  return false;
}

// Nearer in, where P is small but does not vanish, a row's sums are still
// whole numbers added in turn once they are large enough: with |v| <= V, the
// r = P - v of a pixel is within 2 P of -v, so r^2 is within
// e2 = 8 P (V + P) of v^2 and |r| within e1 = 2 P of |v| (for P <= 2^-55,
// r = -v exactly where v != 0, and e2 = P^2, e1 = P). A sum s > 0 that is a
// multiple of the ulp of s + (the whole numbers it takes) passes through
// whole steps that are all representable, and where e2 is below half the
// ulp of s each step rounds to its whole number.
constexpr double kTinyFactor = 0x1p-55;

// The ulp of a positive finite x of at least 2^-900.
double Ulp(double x) {
  constexpr std::uint64_t kExponent = 0x7ff0000000000000, kUlp = std::uint64_t{52} << 52;
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(x) & kExponent) - kUlp);
}

// Whether `sum` (> 0) takes `whole` (>= 0) in whole steps of error below
// `error` each, exactly.
bool TakesWholeSteps(double sum, double whole, double error) {
  if (!(sum >= 0x1p-900 && sum < 0x1p52 && error < Ulp(sum) / 2)) return false;  // error not NaN
  // The ulp of the end (rounded up, if at all: a larger one) is at most 1 and
  // divides the sum: the sum's significand ends in that many more zero bits.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(sum);
  const int end_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(sum + whole) >> 52);
  const int more = end_exponent - static_cast<int>(bits >> 52);
  if (end_exponent > 1023 + 52 || more > 52) return false;
  return (bits & ((std::uint64_t{1} << more) - 1)) == 0;  // the implicit bit is above them
}

// The sums of r^2 and |r| from `r2`, `abs_r` after columns whose |P| is at most
// `largest_p`, over counts with these sums; false where that is not exact.
bool WholeStepSums(const CountSums& counts, double largest_p, double& r2, double& abs_r) {
  const double p = largest_p * (1.0 + 0x1p-50), v = static_cast<double>(counts.largest);
  const double e2 = p <= kTinyFactor ? p * p * (1.0 + 0x1p-50) : 8.0 * p * (v + p) * (1.0 + 0x1p-50);
  const double e1 = p <= kTinyFactor ? p : 2.0 * p;
  const double squares = static_cast<double>(counts.squares), magnitudes = static_cast<double>(counts.magnitudes);
  if (!TakesWholeSteps(r2, squares, e2) || !TakesWholeSteps(abs_r, magnitudes, e1)) return false;
  r2 += squares, abs_r += magnitudes;
  return true;
}

// The largest column factor at which every row of the band may take its
// whole steps from its present sums, if its counts stay within `v`.
double WholeStepBelow(const double (&r2)[kFitBandRows], const double (&abs_r)[kFitBandRows],
                      const double (&row_factor)[kFitBandRows], double v) {
  double below = INFINITY;
  for (int k = 0; k < kFitBandRows; ++k) {
    if (!(r2[k] >= 0x1p-900 && abs_r[k] >= 0x1p-900 && r2[k] < 0x1p52 && abs_r[k] < 0x1p52)) return 0.0;
    // e2 = 8 P (V + P) < ulp / 2 holds for P < ulp / (16 (V + 1)) with P <= 1;
    // half that leaves room for the roundings.
    const double p = std::min({Ulp(r2[k]) / (32.0 * (v + 1.0)), Ulp(abs_r[k]) / 8.0, 1.0});
    const double f = std::fabs(row_factor[k]);
    if (std::isnan(f)) return 0.0;
    if (f > 0.0) below = std::min(below, p / f);
  }
  return below;
}

// The columns first .. last - 1 of x .. end - 1 (whole blocks) where P does
// not vanish; the stretches at either end may be taken by AddVanishingRun.
// Both are compiled once, for every level from AVX2 up.
struct Vanishing {
  int first, last;
};
FIT_AVX2 __attribute__((noinline)) Vanishing VanishingStretches(const ResidualLanes& lanes, int x, int end) {
  double largest_row = 0.0;
  for (int k = 0; k < kFitBandRows; ++k) {
    const double f = std::fabs(lanes.row_factor[k]);
    if (!(f <= largest_row)) largest_row = f;  // NaN stays
  }
  // |cf * row| <= 2^-66 where |cf| < 2^-67 / largest_row, rounding included;
  // comparisons with NaN are false: nothing vanishes beside a NaN.
  // The largest factors rise up to a column and fall from one: each end's
  // stretch is found by bisection.
  const double below = kVanishingFactor / largest_row;
  const SurfaceColumns& columns = *lanes.columns;
  auto split = [](int from, int to, auto&& left) {  // the first column of from .. to - 1 not left
    while (from < to) {
      const int mid = from + (to - from) / 2;
      if (left(mid)) {
        from = mid + 1;
      } else {
        to = mid;
      }
    }
    return from;
  };
  const int first = split(x, end, [&](int column) { return columns.LargestUpTo(column) < below; });
  const int last = split(first, end, [&](int column) { return !(columns.LargestFrom(column) < below); });
  return {x + (first - x) / kFitBandRows * kFitBandRows, end - (end - last) / kFitBandRows * kFitBandRows};
}

// The counts' sums of each row of the band at columns from .. to - 1.
FIT_AVX2 void BandCountSums(const Band& band, int from, int to, CountSums (&sums)[kFitBandRows]) {
  for (int h = 0; h < kFitBandRows; h += kCountRows) Avx2CountSums(band.rows + h, band.shift, from, to, sums + h);
}

// One row's residual sums over columns from .. to - 1, pixel by pixel.
FIT_AVX2 __attribute__((noinline)) void AddRowPixels(const Band& band, const ResidualLanes& lanes, int k, int from,
                                                     int to, double& r2, double& abs_r) {
  const std::int16_t* row = band.rows[k];
  const double* column_factor = lanes.column_factor;
  const double row_factor = lanes.row_factor[k];
  double squares = r2, magnitudes = abs_r;  // in registers
  for (int x = from; x < to; ++x) {
    const double r = column_factor[x] * row_factor - static_cast<double>(row[x] >> band.shift);
    squares += r * r;
    magnitudes += std::fabs(r);
  }
  r2 = squares, abs_r = magnitudes;
}

// Adds columns from .. to - 1 to the lanes from the counts' sums, where
// `take` (sums, row, r2, abs_r) makes each row's sums; false (and nothing
// added) where one row cannot, unless `each_row` lets such rows go pixel by
// pixel.
template <class Take>
FIT_AVX2 bool AddCountRun(const Band& band, ResidualLanes& lanes, int from, int to, bool each_row, Take&& take) {
  if (from >= to) return true;
  CountSums sums[kFitBandRows];
  BandCountSums(band, from, to, sums);
  double r2[kFitBandRows], abs_r[kFitBandRows];
  for (int k = 0; k < kFitBandRows; ++k) {
    r2[k] = lanes.r2[k], abs_r[k] = lanes.abs_r[k];
    if (take(sums[k], k, r2[k], abs_r[k])) continue;
    if (!each_row) return false;
    r2[k] = lanes.r2[k], abs_r[k] = lanes.abs_r[k];
    AddRowPixels(band, lanes, k, from, to, r2[k], abs_r[k]);
  }
  for (int k = 0; k < kFitBandRows; ++k) {
    lanes.r2[k] = r2[k], lanes.abs_r[k] = abs_r[k];
    lanes.sum_v[k] += static_cast<std::int32_t>(sums[k].counts);
  }
  return true;
}

// A vanishing stretch.
FIT_AVX2 __attribute__((noinline)) bool AddVanishingRun(const Band& band, ResidualLanes& lanes, int from, int to) {
  return AddCountRun(band, lanes, from, to, false, [&](const CountSums& sums, int, double& r2, double& abs_r) {
    lanes.wing_counts = std::max(lanes.wing_counts, sums.largest);
    return VanishedSums(sums, r2, abs_r);
  });
}

// The stretch from .. to - 1 in whole steps; a row whose sum crosses into
// the next binade off its ulp goes pixel by pixel.
FIT_AVX2 __attribute__((noinline)) void AddWholeStepRun(const Band& band, ResidualLanes& lanes, int from, int to) {
  const double largest = lanes.columns->LargestFrom(from);
  AddCountRun(band, lanes, from, to, true, [&](const CountSums& sums, int k, double& r2, double& abs_r) {
    return WholeStepSums(sums, largest * std::fabs(lanes.row_factor[k]), r2, abs_r);
  });
}

// Columns the blocks take between two looks for where the whole steps may
// begin, as the sums grow.
constexpr int kWholeStepLook = 8 * kFitBandRows;

// The first column of from .. to - 1 where the rest of the row might go in
// whole steps from the lanes' present sums (to where none).
FIT_AVX2 __attribute__((noinline)) int WholeStepStart(const ResidualLanes& lanes, int from, int to) {
  double r2[kFitBandRows], abs_r[kFitBandRows], row_factor[kFitBandRows];
  for (int k = 0; k < kFitBandRows; ++k)
    r2[k] = lanes.r2[k], abs_r[k] = lanes.abs_r[k], row_factor[k] = lanes.row_factor[k];
  const double below = WholeStepBelow(r2, abs_r, row_factor, 2.0 * static_cast<double>(lanes.wing_counts));
  const SurfaceColumns& columns = *lanes.columns;
  while (from < to) {
    const int mid = from + (to - from) / 2;
    if (!(columns.LargestFrom(mid) < below)) {
      from = mid + 1;
    } else {
      to = mid;
    }
  }
  return from;
}

#endif

// The blocks of the build of vector level kLevel: the AVX2 build takes every
// whole block of a row in one run; the baseline build, block by block, the
// portable ones.
template <class Lanes, VectorLevel kLevel>
struct Visitor : Lanes {
  static constexpr bool kResidual = std::is_same_v<Lanes, ResidualLanes>;
#if defined(__x86_64__)
  static constexpr bool kBlockRuns = kLevel == VectorLevel::kAvx2;
  // The counts the residual blocks took by row, outside the lanes' sum_v.
  using BlockSums = std::conditional_t<kResidual && kBlockRuns, Avx2ResidualSums, NoBlockSums>;
  [[no_unique_address]] BlockSums block_sums;
  int BlockRun(const Band& band, int x, int end) {
    if constexpr (!kBlockRuns) {
      return x;
    } else if constexpr (!kResidual) {
      return Avx2WindowBlocks(band, x, end, *this);
    } else {
      auto run = [&](int from, int to) { Avx2ResidualBlocks(band, from, to, *this, block_sums); };
      end = x + (end - x) / kFitBandRows * kFitBandRows;
      if (x >= end) return x;
      const Vanishing stretches = VanishingStretches(*this, x, end);
      if (!AddVanishingRun(band, *this, x, stretches.first)) run(x, stretches.first);
      // Past the surface's peak the sums are large: the rest of the row may
      // go in whole steps well before the surface vanishes.
      auto block = [&](int column, int round_up) {
        return x + (std::max(column, x) - x + round_up) / kFitBandRows * kFitBandRows;
      };
      int at = std::clamp(block(this->columns->peak(), kFitBandRows / 2), stretches.first, stretches.last);
      run(stretches.first, at);
      // A second look, a little further on, takes the sums that the columns
      // just past the peak add.
      for (int look = 0; look < 2 && at < stretches.last; ++look) {
        const int whole = std::min(block(WholeStepStart(*this, at, stretches.last), kFitBandRows - 1), stretches.last);
        if (whole <= at + kWholeStepLook || look == 1) {
          run(at, whole);
          at = whole;
          if (at == stretches.last) break;
          AddWholeStepRun(band, *this, at, end);
          return end;
        }
        const int next = at + kWholeStepLook;
        run(at, next);
        at = next;
      }
      run(at, stretches.last);
      if (!AddVanishingRun(band, *this, stretches.last, end)) run(stretches.last, end);
      return end;
    }
  }
#else
  static constexpr bool kBlockRuns = false;
  [[no_unique_address]] NoBlockSums block_sums;
  int BlockRun(const Band&, int x, int) { return x; }
#endif
};

// Runs body.template operator()<level>() in the build of the current vector
// level, AVX2 at most (vector_dispatch.h).
template <class Body>
void RunAtLevel(Body&& body) {
#if defined(__x86_64__)
  if (CurrentVectorLevel() >= VectorLevel::kAvx2) {
    auto run = [&] { body.template operator()<VectorLevel::kAvx2>(); };
    return internal::RunAvx2(run);
  }
#endif
  auto run = [&] { body.template operator()<VectorLevel::kBaseline>(); };
  internal::RunBaseline(run);
}

// Lanes past the band's rows repeat its first row (CoverLikeFirstRow gives
// them its columns too, so that a short band still goes by whole blocks; their
// sums are dropped).
Band MakeBand(const FrameView& frame, int y, int rows) {
  Band band;
  band.shift = frame.pixel_bits_fraction;
  for (int k = 0; k < kFitBandRows; ++k) {
    band.rows[k] = frame.Row(k < rows ? y + k : y);
    band.first[k] = 0;
    band.last[k] = -1;
  }
  return band;
}

void CoverLikeFirstRow(Band& band, int rows) {
  for (int k = rows; k < kFitBandRows; ++k) band.first[k] = band.first[0], band.last[k] = band.last[0];
}

}  // namespace

const double* FitLogTable() { return LogTable().data(); }

SurfaceColumns::SurfaceColumns(const double* column_factor, int n_cols)
    : factor_(column_factor), up_to_(static_cast<std::size_t>(std::max(0, n_cols))), from_(up_to_.size()) {
  auto larger = [](double largest, double factor) {
    const double f = std::fabs(factor);
    return std::isnan(f) ? INFINITY : std::max(largest, f);
  };
  double largest = 0.0;
  for (std::size_t x = 0; x < up_to_.size(); ++x) up_to_[x] = largest = larger(largest, column_factor[x]);
  largest = 0.0;
  for (std::size_t x = from_.size(); x-- > 0;) from_[x] = largest = larger(largest, column_factor[x]);
  for (std::size_t x = 0; x < up_to_.size(); ++x) {
    if (up_to_[x] == largest) {
      peak_ = static_cast<int>(x);
      break;
    }
  }
}

void SumWindowBand(const FrameView& frame, int y, int rows, int x0, int x1, WindowRow* out) {
  Band band = MakeBand(frame, y, rows);
  for (int k = 0; k < rows; ++k) band.first[k] = x0, band.last[k] = x1 - 1;
  CoverLikeFirstRow(band, rows);
  RunAtLevel([&]<VectorLevel kLevel>() {
    Visitor<WindowLanes, kLevel> lanes{{x0}, {}};
    WalkBand(band, lanes);
    for (int k = 0; k < rows; ++k) {
      out[k].l0 = lanes.l0[k];
      out[k].l1 = lanes.l1[k];
      out[k].l2 = lanes.l2[k];
      const RowPoints& all = lanes.every_row;
      out[k].dim = RowPoints{all.n + lanes.n[k], all.x1 + lanes.x1[k], all.x2 + lanes.x2[k], all.x3 + lanes.x3[k],
                             all.x4 + lanes.x4[k]};
    }
  });
}

void SumResidualBand(const FrameView& frame, const SpanView& aperture, int y, int rows, const SurfaceColumns& columns,
                     const double* row_factor, ResidualRow* out) {
  const int n_cols = columns.n_cols();
  Band band = MakeBand(frame, y, rows);
  LanesF factors{};
  for (int k = 0; k < rows; ++k) {
    factors[k] = row_factor[k];
    if (const Span* span = aperture.RowSpan(y + k)) {
      band.first[k] = std::max<int>(0, span->first);
      band.last[k] = std::min<int>(span->last, n_cols - 1);
    }
  }
  CoverLikeFirstRow(band, rows);
  RunAtLevel([&]<VectorLevel kLevel>() {
    Visitor<ResidualLanes, kLevel> lanes{{columns.factor(), &columns, factors}, {}};
    WalkBand(band, lanes);
    for (int k = 0; k < rows; ++k) {
      out[k] = ResidualRow{lanes.r2[k], lanes.abs_r[k], lanes.sum_v[k] + lanes.block_sums.Row(k),
                           std::max(0, band.last[k] - band.first[k] + 1)};
    }
  });
}

}  // namespace morvane

#if defined(__x86_64__)
#pragma GCC diagnostic pop
#endif
