// The band of eight rows that the whole-beam Gaussian fit's passes take side
// by side (gauss_fit_rows.h), the lanes each pass adds into, and the AVX2
// build of its blocks of eight columns and of its rows' count sums
// (gauss_fit_rows_avx2.cpp); the portable algorithm, which chooses among the
// builds, is in gauss_fit_rows.cpp.
#pragma once

#include <cstdint>
#include <cstring>

#include "morvane/measure/gauss_fit_rows.h"
#include "morvane/measure/internal/lanes.h"

namespace morvane::internal::fit {

// One value per row of the band: lane k is row y + k. The compiler splits
// these into the vectors of whichever build runs (vector_dispatch.h).
using Lanes16 = std::int16_t __attribute__((vector_size(16)));
using Lanes32 = std::int32_t __attribute__((vector_size(32)));
using Lanes64 = std::int64_t __attribute__((vector_size(64)));
using LanesF = double __attribute__((vector_size(64)));
static_assert(sizeof(Lanes16) / sizeof(std::int16_t) == kFitBandRows);

inline bool Any(Lanes16 mask) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The rows of a band and the columns each one covers (first > last: none).
struct Band {
  const std::int16_t* rows[kFitBandRows];
  int first[kFitBandRows], last[kFitBandRows];
  int shift;  // fraction bits
};

// The counts of the band's eight rows at columns x .. x + 7 (rows[k] from row
// k).
inline void LoadRows(const Band& band, int x, Lanes16 (&rows)[kFitBandRows]) {
#pragma GCC unroll 8
  for (int k = 0; k < kFitBandRows; ++k) {
    std::memcpy(&rows[k], band.rows[k] + x, sizeof(Lanes16));
    rows[k] >>= band.shift;
  }
}

// Idle lanes add +0.0, which leaves a sum that started at +0.0 unchanged.
struct WindowLanes {
  int x0;
  const double* log_of = FitLogTable();
  LanesF l0{}, l1{}, l2{};
  Lanes64 n{}, x1{}, x2{}, x3{}, x4{};

  template <bool kAllActive>
  void Step(int x, Lanes16 v, Lanes16 active) {
    Lanes16 bright = v > kFitFloor;
    if constexpr (!kAllActive) bright &= active;
    const Lanes16 dim = active & ~bright;
    const std::int64_t X = x - x0;
    if (Any(bright)) {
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
    Transpose8(columns);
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
    Transpose8(columns);
    const Lanes16 all = ~Lanes16{};
#pragma GCC unroll 8
    for (int j = 0; j < kFitBandRows; ++j) Step<true>(x + j, columns[j], all);
  }
};

// Blocks that sum every count in the lanes' sum_v.
struct NoBlockSums {
  std::int32_t Row(int) const { return 0; }
};

// The counts of each row the AVX2 blocks took: two 32-bit parts per row, rows
// 4h .. 4h + 3 in quads[h].
struct ResidualSumsAvx2 {
  Lanes32 quads[2]{};
  std::int32_t Row(int k) const { return quads[k / 4][k % 4 * 2] + quads[k / 4][k % 4 * 2 + 1]; }
};

// The sums of v^2, |v| and v over one row's counts at columns from .. to - 1.
struct CountSums {
  std::int64_t squares = 0, magnitudes = 0, counts = 0;
  std::int64_t largest = 0;  // at least the largest |v|
};

// Four rows side by side, so that their reads overlap (each row of a frame
// in the store starts a page of its own).
inline constexpr int kCountRows = 4;

#if defined(__x86_64__)
// The whole blocks of columns x .. end - 1, from the first to the last;
// return where they stopped.
int ResidualBlocksAvx2(const Band& band, int x, int end, ResidualLanes& lanes, ResidualSumsAvx2& sums);
int WindowBlocksAvx2(const Band& band, int x, int end, WindowLanes& lanes);
// The count sums of rows[0 .. kCountRows - 1] at columns from .. to - 1.
void CountSumsAvx2(const std::int16_t* const* rows, int shift, int from, int to, CountSums* sums);
#endif

}  // namespace morvane::internal::fit
