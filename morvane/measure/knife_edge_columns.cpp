#include "morvane/measure/knife_edge_columns.h"

#include <algorithm>

#include "morvane/lib/vector_dispatch.h"

namespace morvane::internal {

namespace {

constexpr int kCoarse = kKnifeCoarseSteps;

// A column's sum of the rows above stays within 32 bits.
static_assert(std::int64_t{kMaxFrameRows} * 32768 <= INT32_MAX);

// Before row y is added: the columns whose staircase of a step that is a
// multiple of kCoarse passes row y hand their sums of the rows above.
inline void HandColumnSums(int y, const std::int32_t* sums, const KnifeStepColumns& steps, std::int64_t* before) {
  for (int c = steps.low + (kCoarse - (y + steps.low) % kCoarse) % kCoarse; c <= steps.high; c += kCoarse) {
    const int i = c - steps.low;
    std::int64_t s = 0;
    for (int x = steps.first[i]; x <= steps.last[i]; ++x) s += sums[x];
    before[(y + c) / kCoarse] += s;
  }
}

inline void ColumnPass(const FrameView& frame, int level_shift, const SpanView& aperture, int first_row, int last_row,
                       int n_cols, const int* row_offset, const KnifeStepColumns& steps, std::int32_t* first,
                       KnifeColumnTotals& totals) {
  std::int32_t* __restrict const sums = totals.column_sums.data();
  std::fill_n(sums, n_cols, 0);
  std::int64_t* const before = totals.before.data();
  std::int32_t seen = 0;
  for (int y = first_row; y <= last_row; ++y) {
    if (y > first_row) HandColumnSums(y, sums, steps, before);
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
  // Below the last row every column keeps its sum: a staircase that leaves
  // the rows there hands it to each coarse step from the next one on.
  std::array<std::int64_t, kKnifeCoarseBlocks> from{};
  for (int i = 0; i <= steps.high - steps.low; ++i) {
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

// The slices of steps g kCoarse .. g kCoarse + kCoarse - 1, from the pixels.
void SumBlock(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row, int n_cols,
              const KnifeStepColumns& steps, int g, std::int32_t (&out)[kCoarse]) {
  std::fill(std::begin(out), std::end(out), 0);
  const int k0 = g * kCoarse;
  const int y_begin = std::max(first_row, k0 - steps.high), y_end = std::min(last_row, k0 + kCoarse - 1 - steps.low);
  for (int y = y_begin; y <= y_end; ++y) {
    const Span* span = aperture.RowSpan(y);
    const int x0 = std::max<int>(0, span->first), x1 = std::min<int>(span->last, n_cols - 1);
    if (x0 > x1) continue;
    const std::int16_t* row = frame.Row(y);
    const int c_end = std::min(steps.high, k0 + kCoarse - 1 - y);
    for (int c = std::max(steps.low, k0 - y); c <= c_end; ++c) {
      const int i = c - steps.low;
      const int a = std::max(steps.first[i], x0), b = std::min(steps.last[i], x1);
      std::int32_t s = 0;
      for (int x = a; x <= b; ++x) s += row[x] >> shift;
      out[y + c - k0] += s;
    }
  }
}

}  // namespace

void KnifeStepColumns::Find(const int* column_step, int n_cols) {
  low = *std::min_element(column_step, column_step + n_cols);
  high = *std::max_element(column_step, column_step + n_cols);
  std::fill_n(first.begin(), high - low + 1, n_cols);
  std::fill_n(last.begin(), high - low + 1, -1);
  for (int x = 0; x < n_cols; ++x) {
    const int i = column_step[x] - low;
    first[i] = std::min(first[i], x);
    last[i] = std::max(last[i], x);
  }
}

void KnifeColumnPass(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                     int n_cols, const int* row_offset, const KnifeStepColumns& steps, std::int32_t* first,
                     KnifeColumnTotals& totals) {
  if (first_row > last_row || n_cols <= 0) return;
  DispatchVector([&] {
    const int level_shift = shift;  // a local: the tables' stores cannot change it
    ColumnPass(frame, level_shift, aperture, first_row, last_row, n_cols, row_offset, steps, first, totals);
  });
}

bool KnifeColumnCrossings(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                          int n_cols, const KnifeStepColumns& steps, const KnifeColumnTotals& totals, int limit,
                          double low, double high, double& p1, double& p2) {
  std::int32_t block[kCoarse];
  int block_of = -1;
  auto slice = [&](int k) {
    if (k / kCoarse != block_of) {
      block_of = k / kCoarse;
      SumBlock(frame, shift, aperture, first_row, last_row, n_cols, steps, block_of, block);
    }
    return block[k % kCoarse];
  };
  // From step k with `sum` the energy before it: the first step from k on
  // whose slice brings the energy to `target`, `sum` then including it. The
  // energy never falls, so a block that ends below the target is passed whole.
  int k = 0;
  std::int64_t sum = 0;
  auto reach = [&](double target) {
    for (;; ++k) {
      while (k % kCoarse == 0 && k + kCoarse <= limit &&
             static_cast<double>(totals.before[k / kCoarse + 1]) < target) {
        k += kCoarse;
        sum = totals.before[k / kCoarse];
      }
      if (k >= limit) return false;
      sum += slice(k);
      if (static_cast<double>(sum) >= target) return true;
    }
  };
  if (!reach(low)) return false;
  std::int32_t s = slice(k);
  p1 = s != 0 ? k + (low - static_cast<double>(sum - s)) / s : k;
  // The slice that reached low counts towards high as well.
  if (static_cast<double>(sum) < high) {
    ++k;
    if (!reach(high)) return false;
  }
  s = slice(k);
  p2 = s != 0 ? k + (high - static_cast<double>(sum - s)) / s : k;
  return true;
}

}  // namespace morvane::internal
