#include "morvane/measure/gauss_fit_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "morvane/lib/vector_dispatch.h"
#include "morvane/measure/internal/gauss_fit_band.h"
#include "morvane/lib/vector_level.h"

namespace morvane {

namespace {

using namespace internal::fit;

const std::array<double, 32768>& LogTable() {
  static const std::array<double, 32768> table = [] {
    std::array<double, 32768> t{};
    for (int i = kFitFloor + 1; i < 32768; ++i) t[i] = std::log(static_cast<double>(i));
    return t;
  }();
  return table;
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

#if defined(__x86_64__)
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
MORVANE_TARGET_AVX2 __attribute__((noinline)) Vanishing VanishingStretches(const ResidualLanes& lanes, int x, int end) {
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
MORVANE_TARGET_AVX2 void BandCountSums(const Band& band, int from, int to, CountSums (&sums)[kFitBandRows]) {
  for (int h = 0; h < kFitBandRows; h += kCountRows) CountSumsAvx2(band.rows + h, band.shift, from, to, sums + h);
}

// One row's residual sums over columns from .. to - 1, pixel by pixel.
MORVANE_TARGET_AVX2 __attribute__((noinline)) void AddRowPixels(const Band& band, const ResidualLanes& lanes, int k,
                                                                int from, int to, double& r2, double& abs_r) {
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
MORVANE_TARGET_AVX2 bool AddCountRun(const Band& band, ResidualLanes& lanes, int from, int to, bool each_row,
                                     Take&& take) {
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
MORVANE_TARGET_AVX2 __attribute__((noinline)) bool AddVanishingRun(const Band& band, ResidualLanes& lanes, int from,
                                                                   int to) {
  return AddCountRun(band, lanes, from, to, false, [&](const CountSums& sums, int, double& r2, double& abs_r) {
    lanes.wing_counts = std::max(lanes.wing_counts, sums.largest);
    return VanishedSums(sums, r2, abs_r);
  });
}

// The stretch from .. to - 1 in whole steps; a row whose sum crosses into
// the next binade off its ulp goes pixel by pixel.
MORVANE_TARGET_AVX2 __attribute__((noinline)) void AddWholeStepRun(const Band& band, ResidualLanes& lanes, int from,
                                                                   int to) {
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
MORVANE_TARGET_AVX2 __attribute__((noinline)) int WholeStepStart(const ResidualLanes& lanes, int from, int to) {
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
  using BlockSums = std::conditional_t<kResidual && kBlockRuns, ResidualSumsAvx2, NoBlockSums>;
  [[no_unique_address]] BlockSums block_sums;
  int BlockRun(const Band& band, int x, int end) {
    if constexpr (!kBlockRuns) {
      return x;
    } else if constexpr (!kResidual) {
      return WindowBlocksAvx2(band, x, end, *this);
    } else {
      auto run = [&](int from, int to) { ResidualBlocksAvx2(band, from, to, *this, block_sums); };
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
