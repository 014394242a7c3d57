#include "morvane/measure/knife_edge_columns.h"

#include <algorithm>

#include "morvane/lib/row_workers.h"
#include "morvane/lib/vector_dispatch.h"
#include "morvane/lib/vector_level.h"

namespace morvane::internal {

namespace {

constexpr int kCoarse = kKnifeCoarseSteps;

// The kernels in the AVX2 build only (KnifeColumnsRun).
template <class Fn>
auto RunWide(Fn&& fn) {
#if defined(__x86_64__) || defined(__i386__)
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
using WideLanes = std::int64_t __attribute__((vector_size(4 * kSegment)));  // half the lanes, 64 bits each
static_assert(kSegment == KnifeStepColumns::kWindow);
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
  int x_low, x_high;  // the columns they hold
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
  if (x_low > x_high) return StepRange{steps.low, steps.low - 1, x_low, x_high};
  return StepRange{std::min(steps.step_of[x_low], steps.step_of[x_high]),
                   std::max(steps.step_of[x_low], steps.step_of[x_high]), x_low, x_high};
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

// KeepColumnSums before row y + 1 while the sums still lack row y: the kept
// columns take that row's pixels of columns x0 .. x1 too.
inline void KeepColumnSumsAfter(int y, const std::int16_t* row, int shift, int x0, int x1, const std::int32_t* sums,
                                const KnifeStepColumns& steps, const StepRange& range, std::int32_t* kept) {
  KeepColumnSums(y + 1, sums, steps, range, kept);
  for (int c = range.low + (kCoarse - (y + 1 + range.low) % kCoarse) % kCoarse; c <= range.high; c += kCoarse) {
    const int i = c - steps.low;
    for (int x = std::max(steps.first[i], x0); x <= std::min(steps.last[i], x1); ++x) kept[x] += row[x] >> shift;
  }
}

// Pixels from .. to of a row into the column sums and the first sweep's
// steps (`steps` already offset by the row's); the values or'ed.
inline std::int32_t AddRow(const std::int16_t* __restrict row, int shift, int from, int to,
                           std::int32_t* __restrict sums, std::int32_t* __restrict steps) {
  std::int32_t seen = 0;
  for (int x = from; x <= to; ++x) {
    const std::int32_t v = row[x] >> shift;
    sums[x] += v;
    steps[x] += v;
    seen |= v;
  }
  return seen;
}

// Pixels from .. to of a row into one table.
inline std::int32_t AddRowTo(const std::int16_t* __restrict row, int shift, int from, int to,
                             std::int32_t* __restrict table) {
  std::int32_t seen = 0;
  for (int x = from; x <= to; ++x) {
    const std::int32_t v = row[x] >> shift;
    table[x] += v;
    seen |= v;
  }
  return seen;
}

// Two rows: columns x0 .. x1 of the first and n0 .. n1 of the second, whose
// first sweep's steps lie d further on than the first's.
struct RowPair {
  const std::int16_t* row;
  const std::int16_t* next;
  int x0, x1, n0, n1, d;
  // The columns x where the first row reaches x and the second x and x + d.
  int lo() const { return std::max({x0, n0, n0 - d}); }
  int hi() const { return std::min({x1, n1, n1 - d}); }
};

// Both rows of a pair that overlaps (lo() <= hi()): there each table is read
// and written once for the two (integer sums: the order does not matter).
// The values or'ed.
inline std::int32_t AddRowPair(const RowPair& pair, int shift, std::int32_t* __restrict sums,
                               std::int32_t* __restrict steps) {
  const std::int16_t* __restrict const row = pair.row;
  const std::int16_t* __restrict const next = pair.next;
  const int lo = pair.lo(), hi = pair.hi(), d = pair.d;
  std::int32_t seen = 0;
  for (int x = lo; x <= hi; ++x) {
    const std::int32_t v = row[x] >> shift, w = next[x] >> shift, u = next[x + d] >> shift;
    sums[x] += v + w;
    steps[x] += v + u;
    seen |= v | w;
  }
  seen |= AddRow(row, shift, pair.x0, lo - 1, sums, steps) | AddRow(row, shift, hi + 1, pair.x1, sums, steps);
  seen |= AddRowTo(next, shift, pair.n0, lo - 1, sums) | AddRowTo(next, shift, hi + 1, pair.n1, sums);
  AddRowTo(next, shift, pair.n0, lo + d - 1, steps - d);
  AddRowTo(next, shift, hi + d + 1, pair.n1, steps - d);
  return seen;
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
    const std::int16_t* const row = frame.Row(y);
    // Rows in pairs where no coarse block ends between them.
    if (y + 1 <= last_row && (y + 1) % kCoarse != 0) {
      const Span* next_span = aperture.RowSpan(y + 1);
      const int n0 = std::max<int>(0, next_span->first), n1 = std::min<int>(next_span->last, n_cols - 1);
      const RowPair pair{row, frame.Row(y + 1), x0, x1, n0, n1, row_offset[y + 1] - row_offset[y]};
      if (pair.lo() <= pair.hi()) {
        KeepColumnSumsAfter(y, row, level_shift, x0, x1, sums, steps, range, kept);
        seen |= AddRowPair(pair, level_shift, sums, first - row_offset[y]);
        ++y;
        continue;
      }
    }
    seen |= AddRow(row, level_shift, x0, x1, sums, first - row_offset[y]);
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

// The energy of each step k0 .. k0 + kCoarse - 1 into `slices`, from the
// pixels, a window of kSegment columns at a time down the rows that reach
// the block. A window's lanes differ from its first column's step by one of
// a few patterns of offsets: its pixels add whole into the sums of its
// pattern at the step of its first column, lane i there holding the step
// that much further on, and the patterns are untangled at the end (lanes of
// steps outside the block are never read). Columns past the last whole
// window (all of them when the patterns are too many) go straight to their
// steps.
static_assert(std::int64_t{kMaxFrameCols} * 32767 <= INT32_MAX);  // a lane takes a pixel per window at most
// The windows in whole: the first column of the first, the number of them,
// and the first column past every whole window of the frame.
struct Windows {
  int x, count, past;
};
inline Windows WholeWindows(int n_cols, const KnifeStepColumns& steps, const StepRange& range) {
  const int whole = steps.patterns > 0 ? n_cols / kSegment * kSegment : 0;
  const int x = range.x_low / kSegment * kSegment, last = std::min(range.x_high, whole - 1);
  return Windows{x, last >= x ? (last - x) / kSegment + 1 : 0, whole};
}

// `windows` of them and, with `past`, the columns past the last whole
// window: a share of the block's slices, added up with the others'.
inline void FineSlices(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                       const KnifeStepColumns& steps, const StepRange& range, int k0, Windows windows, bool past,
                       std::int64_t (&slices)[kCoarse]) {
  constexpr int kSums = KnifeStepColumns::kPatternSums;
  Lanes by_pattern[KnifeStepColumns::kMaxPatterns][kSums];
  for (int p = 0; p < steps.patterns; ++p) std::fill_n(by_pattern[p], kSums, Lanes{});
  std::fill_n(slices, kCoarse, 0);
  Lanes* const sums = &by_pattern[0][0];
  const std::int16_t* const pixels = frame.pixels;  // locals: the sums' stores cannot change them
  const std::ptrdiff_t stride = frame.stride;
  for (int x = windows.x; x < windows.x + windows.count * kSegment; x += kSegment) {
    // Row y goes to sums[at + y]. Its lanes' steps are y + step_of[x] and
    // on by the window's offsets, which run one way from 0 (lane 0) to
    // `last` (lane kSegment - 1): the rows whose lanes reach the block.
    const int at = steps.window_at[x / kSegment] - k0 + kSegment;
    const int last = steps.step_of[x + kSegment - 1] - steps.step_of[x];
    const int y_end = std::min(last_row, k0 + kCoarse - 1 - steps.step_of[x] - std::min(last, 0));
    for (int y = std::max(first_row, k0 - steps.step_of[x] - std::max(last, 0)); y <= y_end; ++y) {
      const Span* span = aperture.RowSpan(y);
      if (span->first > x + kSegment - 1 || span->last < x) continue;
      Pixels raw;
      __builtin_memcpy(&raw, pixels + y * stride + x, sizeof(raw));
      Lanes v = __builtin_convertvector(raw, Lanes) >> shift;
      if (span->first > x || span->last < x + kSegment - 1) {
        Mask(v, std::max(span->first - x, 0), std::min(span->last - x, kSegment - 1));
      }
      sums[at + y] += v;
    }
  }
  for (int x = std::max(range.x_low, windows.past); past && x <= range.x_high; ++x) {
    const int y_from = k0 - steps.step_of[x];
    for (int y = std::max(first_row, y_from); y <= std::min(last_row, y_from + kCoarse - 1); ++y) {
      if (aperture.Contains(x, y)) slices[y - y_from] += frame.Row(y)[x] >> shift;
    }
  }
  for (int p = 0; p < steps.patterns; ++p) {
    for (int lane = 0; lane < kSegment; ++lane) {
      const int from = kSegment - steps.pattern_offsets[p][lane];
      for (int i = 0; i < kCoarse; ++i) slices[i] += by_pattern[p][from + i][lane];
    }
  }
}

// A block's slices are summed by parts of at least this many windows.
constexpr int kPartWindows = 32;

// FineSlices of the whole block, its windows shared among the workers when
// there are any: each part sums its own, and the integer sums of the parts
// are the whole block's whichever thread took which.
inline void BlockSlices(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                        int n_cols, const KnifeStepColumns& steps, const StepRange& range, int k0, RowWorkers* workers,
                        std::int64_t (&slices)[kCoarse]) {
  const Windows windows = WholeWindows(n_cols, steps, range);
  const int parts = workers != nullptr ? workers->Parts(windows.count, kPartWindows) : 1;
  if (parts == 1) {
    FineSlices(frame, shift, aperture, first_row, last_row, steps, range, k0, windows, true, slices);
    return;
  }
  std::int64_t part_slices[RowWorkers::kMaxThreads][kCoarse];
  workers->Run(
      windows.count,
      [&](int part, int begin, int end) {
        RunWide([&] {
          FineSlices(frame, shift, aperture, first_row, last_row, steps, range, k0,
                     Windows{windows.x + begin * kSegment, end - begin, windows.past}, part == parts - 1,
                     part_slices[part]);
        });
      },
      kPartWindows);
  std::fill_n(slices, kCoarse, 0);
  for (int part = 0; part < parts; ++part) {
    for (int i = 0; i < kCoarse; ++i) slices[i] += part_slices[part][i];
  }
}

inline bool ColumnCrossings(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                            int n_cols, const KnifeStepColumns& steps, const KnifeColumnTotals& totals, int limit,
                            double low, double high, RowWorkers* workers, double& p1, double& p2) {
  const StepRange range = ApertureSteps(aperture, first_row, last_row, n_cols, steps);
  if (range.low > range.high) return false;  // no pixel: the energy never reaches a target above 0
  // From step k with `sum` the energy before it (below the target): the
  // first step from k on that brings the energy to `target`, `sum` then
  // including it and `slice` its energy. The energy never falls, so a block
  // that ends below the target is passed whole, and the one that reaches it
  // is taken step by step.
  std::int64_t fine[kCoarse];  // the steps of block fine_block
  int fine_block = -1;
  int k = 0;
  std::int64_t sum = 0, slice = 0;
  auto reach = [&](double target) {
    for (;;) {
      if (k >= limit) return false;
      const int block = k / kCoarse;
      const int end = std::min((block + 1) * kCoarse, limit);
      if (k % kCoarse == 0 && end % kCoarse == 0 && static_cast<double>(totals.before[end / kCoarse]) < target) {
        k = end;
        sum = totals.before[end / kCoarse];
        continue;
      }
      if (block != fine_block) {
        BlockSlices(frame, shift, aperture, first_row, last_row, n_cols, steps, range, block * kCoarse, workers, fine);
        fine_block = block;
      }
      for (; k < end; ++k) {
        slice = fine[k - block * kCoarse];
        sum += slice;
        if (static_cast<double>(sum) >= target) return true;
      }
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
  patterns = 0;
  for (int w = 0; w < n_cols / kWindow; ++w) {
    std::array<int, kWindow> offsets;
    for (int i = 0; i < kWindow; ++i) offsets[i] = column_step[kWindow * w + i] - column_step[kWindow * w];
    int p = 0;
    while (p < patterns && pattern_offsets[p] != offsets) ++p;
    if (p == kMaxPatterns) {
      patterns = 0;  // the pixels are then summed band by band
      return;
    }
    if (p == patterns) pattern_offsets[patterns++] = offsets;
    window_at[w] = p * kPatternSums + column_step[kWindow * w];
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
                          double low, double high, RowWorkers* workers, double& p1, double& p2) {
  return RunWide([&] {
    return ColumnCrossings(frame, shift, aperture, first_row, last_row, n_cols, steps, totals, limit, low, high,
                           workers, p1, p2);
  });
}

}  // namespace morvane::internal
