#include "morvane/measure/knife_edge_columns.h"

#include <algorithm>

#include "morvane/lib/vector_dispatch.h"
#include "morvane/lib/vector_level.h"

namespace morvane::internal {

namespace {

constexpr int kCoarse = kKnifeCoarseSteps;

// The kernels in the AVX2 and AVX-512 builds only (KnifeColumnsRun).
template <class Fn>
auto RunWide(Fn&& fn) {
#if defined(__x86_64__) || defined(__i386__)
  if (CurrentVectorLevel() >= VectorLevel::kAvx512) return morvane::internal::RunAvx512(fn);
  return morvane::internal::RunAvx2(fn);
#else
  return fn();
#endif
}

// A column's sum of the rows above stays within 32 bits.
static_assert(std::int64_t{kMaxFrameRows} * 32768 <= INT32_MAX);

// Runs of a step are short where the coarse steps are used (a mean below
// 16 columns): their sums are taken kSegment columns at a time, a fixed count
// the compiler turns into a few vector instructions, lanes outside the run
// masked, rather than loops whose varying length the processor mispredicts.
// Eight lanes: a register of every vector build from AVX2 up.
constexpr int kSegment = 8;
using Lanes = std::int32_t __attribute__((vector_size(4 * kSegment)));
using Pixels = std::int16_t __attribute__((vector_size(2 * kSegment)));
using HalfLanes = std::int32_t __attribute__((vector_size(2 * kSegment)));
using WideLanes = std::int64_t __attribute__((vector_size(4 * kSegment)));  // half the lanes, 64 bits each
alignas(64) constexpr std::int32_t kFromLane[2 * kSegment] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
alignas(64) constexpr std::int32_t kToLane[2 * kSegment] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

// Lanes lo .. hi (0 <= lo <= hi < kSegment) of v kept, the others 0.
// (References: a vector argument or result by value would change with the
// vector level.)
inline void Mask(Lanes& v, int lo, int hi) {
  Lanes from, to;
  __builtin_memcpy(&from, kFromLane + kSegment - lo, sizeof(from));
  __builtin_memcpy(&to, kToLane + kSegment - 1 - hi, sizeof(to));
  v &= from & to;
}

// The lanes of v added up.
inline std::int64_t LaneSum(const WideLanes& v) { return (v[0] + v[1]) + (v[2] + v[3]); }
inline std::int32_t LaneSum(const Lanes& v) {
  HalfLanes h = __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
  h += __builtin_shufflevector(h, h, 2, 3, 0, 1);
  h += __builtin_shufflevector(h, h, 1, 0, 3, 2);
  return h[0];
}

// Adds columns a .. b (a <= b) of a row of n_cols levels (>> shift) into the
// lanes of `into`, in windows of kSegment columns kept inside the row.
inline void AddColumns(const std::int16_t* row, int a, int b, int n_cols, int shift, Lanes& into) {
  if (n_cols < kSegment) {
    for (int x = a; x <= b; ++x) into[0] += row[x] >> shift;
    return;
  }
  for (; a <= b; a += kSegment) {
    const int start = std::min(a, n_cols - kSegment);
    Pixels raw;
    __builtin_memcpy(&raw, row + start, sizeof(raw));
    Lanes v = __builtin_convertvector(raw, Lanes) >> shift;
    Mask(v, a - start, std::min(b, a + kSegment - 1) - start);
    into += v;
  }
}

// Adds columns a .. b of the column sums (padded: a window may read past the
// last column) into `into`.
inline void AddColumns(const std::int32_t* sums, int a, int b, WideLanes& into) {
  for (; a <= b; a += kSegment) {
    Lanes v;
    __builtin_memcpy(&v, sums + a, sizeof(v));
    Mask(v, 0, std::min(b - a, kSegment - 1));
    into += __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), WideLanes) +
            __builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7), WideLanes);
  }
}

// The step values of the columns that rows first_row .. last_row of the
// aperture hold (none: low > high). A small aperture's passes and bands
// then keep to its own steps.
struct StepRange {
  int low, high;
};
inline StepRange ApertureSteps(const SpanView& aperture, int first_row, int last_row, int n_cols,
                               const KnifeStepColumns& steps) {
  int x_low = n_cols, x_high = -1;
  for (int y = first_row; y <= last_row; ++y) {
    const Span* span = aperture.RowSpan(y);
    const int x0 = std::max<int>(0, span->first), x1 = std::min<int>(span->last, n_cols - 1);
    if (x0 > x1) continue;
    x_low = std::min(x_low, x0);
    x_high = std::max(x_high, x1);
  }
  if (x_low > x_high) return StepRange{steps.low, steps.low - 1};
  return StepRange{std::min(steps.step_of[x_low], steps.step_of[x_high]),
                   std::max(steps.step_of[x_low], steps.step_of[x_high])};
}

// Before row y is added: the columns whose staircase of a step that is a
// multiple of kCoarse passes row y keep their sums of the rows above (a
// window of kSegment columns blended in). Within a block of kCoarse rows
// each column does so once, and the columns of a group (kCoarse steps) hand
// to the same coarse step.
inline void KeepColumnSums(int y, const std::int32_t* sums, const KnifeStepColumns& steps, const StepRange& range,
                           std::int32_t* kept) {
  for (int c = range.low + (kCoarse - (y + range.low) % kCoarse) % kCoarse; c <= range.high; c += kCoarse) {
    const int i = c - steps.low;
    for (int a = steps.first[i]; a <= steps.last[i]; a += kSegment) {
      Lanes now, was, take;
      __builtin_memcpy(&now, sums + a, sizeof(now));
      __builtin_memcpy(&was, kept + a, sizeof(was));
      __builtin_memcpy(&take, kToLane + kSegment - 1 - std::min(steps.last[i] - a, kSegment - 1), sizeof(take));
      was = (now & take) | (was & ~take);
      __builtin_memcpy(kept + a, &was, sizeof(was));
    }
  }
}

// The sums kept in the block of rows from block * kCoarse, group by group,
// into the coarse steps; the kept sums cleared.
inline void HandKeptSums(int block, const KnifeStepColumns& steps, const StepRange& range, std::int32_t* kept,
                         std::int64_t* before) {
  const int q_low = (range.low + kCoarse - 1) / kCoarse - steps.first_group;
  const int q_high = (range.high + kCoarse - 1) / kCoarse - steps.first_group;
  for (int q = q_low; q <= q_high; ++q) {
    WideLanes sum{};
    AddColumns(kept, steps.group_first[q], steps.group_last[q], sum);
    before[block + steps.first_group + q] += LaneSum(sum);
  }
  if (q_low > q_high) return;
  const int x_from = std::min(steps.group_first[q_low], steps.group_first[q_high]);
  const int x_to = std::max(steps.group_last[q_low], steps.group_last[q_high]);
  std::fill(kept + x_from, kept + x_to + kSegment, 0);
}

inline void ColumnPass(const FrameView& frame, int level_shift, const SpanView& aperture, int first_row, int last_row,
                       int n_cols, const int* row_offset, const KnifeStepColumns& steps, std::int32_t* first,
                       KnifeColumnTotals& totals) {
  std::int32_t* __restrict const sums = totals.column_sums.data();
  std::fill_n(sums, n_cols + kSegment, 0);
  std::int32_t* __restrict const kept = totals.kept_sums.data();
  std::fill_n(kept, n_cols + kSegment, 0);
  std::int64_t* const before = totals.before.data();
  const StepRange range = ApertureSteps(aperture, first_row, last_row, n_cols, steps);
  std::int32_t seen = 0;
  for (int y = first_row; y <= last_row; ++y) {
    if (y > first_row) {
      if (y % kCoarse == 0) HandKeptSums(y / kCoarse - 1, steps, range, kept, before);
      KeepColumnSums(y, sums, steps, range, kept);
    }
    const Span* span = aperture.RowSpan(y);
    const int x0 = std::max<int>(0, span->first), x1 = std::min<int>(span->last, n_cols - 1);
    if (x0 > x1) continue;
    const std::int16_t* __restrict const row = frame.Row(y);
    std::int32_t* __restrict const first_steps = first - row_offset[y];
    std::int32_t row_seen = 0;
    for (int x = x0; x <= x1; ++x) {
      const std::int32_t v = row[x] >> level_shift;
      sums[x] += v;
      first_steps[x] += v;
      row_seen |= v;
    }
    seen |= row_seen;
  }
  HandKeptSums(last_row / kCoarse, steps, range, kept, before);
  // Below the last row every column keeps its sum: a staircase that leaves
  // the rows there hands it to each coarse step from the next one on.
  std::array<std::int64_t, kKnifeCoarseBlocks> from{};
  for (int i = range.low - steps.low; i <= range.high - steps.low; ++i) {
    std::int64_t s = 0;
    for (int x = steps.first[i]; x <= steps.last[i]; ++x) s += sums[x];
    const int g = (last_row + 1 + steps.low + i) / kCoarse;
    before[g] += s * ((last_row + 1 + steps.low + i) % kCoarse == 0);
    if (g + 1 < kKnifeCoarseBlocks) from[g + 1] += s;
  }
  std::int64_t carried = 0;
  for (int g = 0; g < kKnifeCoarseBlocks; ++g) {
    carried += from[g];
    before[g] += carried;
  }
  if (seen < 0) totals.negative = true;
}

// The energy at steps k_from .. k_to - 1 (at most kCoarse of them), from
// the pixels: in each row the columns whose steps fall there are a run of
// columns, taken a window at a time. No level is negative here: the lanes
// never hold more than the band's energy.
static_assert(std::int64_t{kCoarse} * std::max(kMaxFrameRows, kMaxFrameCols) * 32767 <= INT32_MAX);
inline std::int32_t BandSum(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                            int n_cols, const KnifeStepColumns& steps, const StepRange& range, int k_from, int k_to) {
  Lanes lanes{};
  const int y_end = std::min(last_row, k_to - 1 - range.low);
  for (int y = std::max(first_row, k_from - range.high); y <= y_end; ++y) {
    const int c_low = std::max(range.low, k_from - y) - steps.low;
    const int c_high = std::min(range.high, k_to - 1 - y) - steps.low;
    const Span* span = aperture.RowSpan(y);
    const int a = std::max<int>({0, span->first, std::min(steps.first[c_low], steps.first[c_high])});
    const int b = std::min<int>({span->last, n_cols - 1, std::max(steps.last[c_low], steps.last[c_high])});
    if (a <= b) AddColumns(frame.Row(y), a, b, n_cols, shift, lanes);
  }
  return LaneSum(lanes);
}

inline bool ColumnCrossings(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                            int n_cols, const KnifeStepColumns& steps, const KnifeColumnTotals& totals, int limit,
                            double low, double high, double& p1, double& p2) {
  const StepRange range = ApertureSteps(aperture, first_row, last_row, n_cols, steps);
  if (range.low > range.high) return false;  // no pixel: the energy never reaches a target above 0
  auto band = [&](int k_from, int k_to) {
    return BandSum(frame, shift, aperture, first_row, last_row, n_cols, steps, range, k_from, k_to);
  };
  // From step k with `sum` the energy before it (below the target): the
  // first step from k on that brings the energy to `target`, `sum` then
  // including it and `slice` its energy. The energy never falls, so a block
  // that ends below the target is passed whole, and the step is found in
  // its block by halves.
  int k = 0;
  std::int64_t sum = 0, slice = 0;
  auto reach = [&](double target) {
    for (;;) {
      if (k >= limit) return false;
      const int end = std::min((k / kCoarse + 1) * kCoarse, limit);
      const std::int64_t at_end =
          end % kCoarse == 0 && k % kCoarse == 0 ? totals.before[end / kCoarse] : sum + band(k, end);
      if (static_cast<double>(at_end) < target) {
        k = end;
        sum = at_end;
        continue;
      }
      int below = k, above = end;  // energy before `below` short of the target, before `above` not
      std::int64_t sum_below = sum, sum_above = at_end;
      while (above - below > 1) {
        const int middle = (below + above) / 2;
        const std::int64_t at_middle = sum_below + band(below, middle);
        if (static_cast<double>(at_middle) >= target) {
          above = middle;
          sum_above = at_middle;
        } else {
          below = middle;
          sum_below = at_middle;
        }
      }
      k = below;
      sum = sum_above;
      slice = sum_above - sum_below;
      return true;
    }
  };
  if (!reach(low)) return false;
  p1 = slice != 0 ? k + (low - static_cast<double>(sum - slice)) / static_cast<double>(slice) : k;
  // The slice that reached low counts towards high as well.
  if (static_cast<double>(sum) < high) {
    ++k;
    if (!reach(high)) return false;
  }
  p2 = slice != 0 ? k + (high - static_cast<double>(sum - slice)) / static_cast<double>(slice) : k;
  return true;
}

}  // namespace

bool KnifeColumnsRun() {
#if defined(__x86_64__) || defined(__i386__)
  return CurrentVectorLevel() >= VectorLevel::kAvx2;
#else
  return true;
#endif
}

void KnifeStepColumns::Find(const int* column_step, int n_cols) {
  low = *std::min_element(column_step, column_step + n_cols);
  high = *std::max_element(column_step, column_step + n_cols);
  std::fill_n(first.begin(), high - low + 1, n_cols);
  std::fill_n(last.begin(), high - low + 1, -1);
  for (int x = 0; x < n_cols; ++x) {
    step_of[x] = column_step[x];
    const int i = column_step[x] - low;
    first[i] = std::min(first[i], x);
    last[i] = std::max(last[i], x);
  }
  // Group q: the steps from (q - 1) kCoarse + 1 to q kCoarse.
  first_group = (low + kCoarse - 1) / kCoarse;
  last_group = (high + kCoarse - 1) / kCoarse - first_group;
  for (int q = 0; q <= last_group; ++q) {
    const int c0 = std::max(low, (first_group + q - 1) * kCoarse + 1) - low;
    const int c1 = std::min(high, (first_group + q) * kCoarse) - low;
    group_first[q] = std::min(first[c0], first[c1]);
    group_last[q] = std::max(last[c0], last[c1]);
  }
}

void KnifeColumnPass(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                     int n_cols, const int* row_offset, const KnifeStepColumns& steps, std::int32_t* first,
                     KnifeColumnTotals& totals) {
  if (first_row > last_row || n_cols <= 0) return;
  RunWide([&] {
    const int level_shift = shift;  // a local: the tables' stores cannot change it
    ColumnPass(frame, level_shift, aperture, first_row, last_row, n_cols, row_offset, steps, first, totals);
  });
}

bool KnifeColumnCrossings(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                          int n_cols, const KnifeStepColumns& steps, const KnifeColumnTotals& totals, int limit,
                          double low, double high, double& p1, double& p2) {
  return RunWide([&] {
    return ColumnCrossings(frame, shift, aperture, first_row, last_row, n_cols, steps, totals, limit, low, high, p1,
                           p2);
  });
}

}  // namespace morvane::internal
