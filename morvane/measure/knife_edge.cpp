#include "morvane/measure/knife_edge.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "morvane/lib/vector_dispatch.h"

namespace morvane {

namespace {

// A sweep step takes at most one pixel per row (or column): its slice is exact
// in 32 bits.
static_assert(std::int64_t{std::max(kMaxFrameRows, kMaxFrameCols)} * 32768 <= INT32_MAX);

// Sweep steps: at most 2 * nCols are taken, and a pixel's step is below
// nCols + nRows.
constexpr int kMaxSteps = std::max(2 * kMaxFrameCols, kMaxFrameCols + kMaxFrameRows);

// Image axes: along x over the column sums, along y over the row sums.
void ImageAxes(const FrameView& frame, const FrameSums& sums, double low, double high, double multiplier,
               ResultsStruct& results) {
  double p1 = 0.0, p2 = 0.0;
  const double wx = KnifeCrossings(sums.Columns, std::min(frame.n_cols, kMaxFrameCols), low, high, p1, p2)
                        ? (p2 - p1) * multiplier
                        : 0.0;
  const double wy = KnifeCrossings(sums.Rows, std::min(frame.n_rows, kMaxFrameRows), low, high, p1, p2)
                        ? (p2 - p1) * multiplier
                        : 0.0;
  results.Quant.BeamWidth = TDblPoint(wx, wy);
  results.Quant.Diameter = (wx + wy) * 0.5;
}

// The second sweep's columns in runs: along a row its steps form a staircase
// (neighbouring columns differ by 0 or 1). Near the image axes long runs of
// columns share one step, and a run is summed before it is added; near the
// diagonals the step moves by one each column along long runs, and a run is
// added side by side like a row of the first sweep. Between them the runs are
// short and pixels are added one by one.
struct ColumnRuns {
  enum Kind { kSameStep, kNextStep, kPixels };
  // Runs shorter than this on average cost more than they save.
  static constexpr int kMinMeanRun = 16;

  Kind kind = kPixels;
  int direction = 1;                         // how the step moves from column to column
  std::array<int, kMaxFrameCols + 1> first;  // run r: columns first[r] .. first[r + 1] - 1
  std::array<int, kMaxFrameCols> run_of;     // the run of each column

  void Find(const int* step, int n_cols, int step_direction) {
    direction = step_direction;
    int same = 1, next = 1;
    for (int x = 1; x < n_cols; ++x) {
      same += step[x] != step[x - 1];
      next += step[x] - step[x - 1] != direction;
    }
    if (n_cols >= kMinMeanRun * same) {
      kind = kSameStep;
    } else if (n_cols >= kMinMeanRun * next) {
      kind = kNextStep;
    } else {
      kind = kPixels;
      return;
    }
    int r = 0;
    first[0] = 0;
    for (int x = 0; x < n_cols; ++x) {
      if (x > 0 && (kind == kSameStep ? step[x] != step[x - 1] : step[x] - step[x - 1] != direction)) first[++r] = x;
      run_of[x] = r;
    }
    first[r + 1] = n_cols;
  }
};

// Beam axes: the knife is a line of pixels at the beam's angle. Step k of the
// first sweep takes pixel (row offset of y + k, y) of every aperture row, step
// k of the second takes pixel (x, column offset of x + k) of every column, so
// each aperture pixel belongs to one step of each sweep: both are summed in a
// single pass over the aperture.
void BeamAxes(const FrameView& frame, int shift, const FrameSums& sums, double low, double high, double multiplier,
              double rotation, ResultsStruct& results) {
  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  // 0 <= theta < 90 whole degrees.
  const int theta = ((-TruncateToInt(rotation)) % 90 + 90) % 90;
  double t = std::tan(theta * 3.1415926 / 180.0);
  std::array<int, kMaxFrameCols> column_offset;
  std::array<int, kMaxFrameRows> row_offset;
  const double tt = t <= 1.0 ? t : 1.0 / t;
  for (int x = 0; x < n_cols; ++x) {
    column_offset[x] = -static_cast<int>((t <= 1.0 ? n_cols - x - 1 : x) * tt + 0.5);
  }
  for (int y = 0; y < n_rows; ++y) {
    row_offset[y] = -static_cast<int>((t <= 1.0 ? y : n_rows - y - 1) * tt + 0.5);
  }
  const double length = std::sqrt(tt * tt + 1.0);
  // The second sweep's step of column x in row y is y + column_step[x].
  std::array<int, kMaxFrameCols> column_step;
  for (int x = 0; x < n_cols; ++x) column_step[x] = -column_offset[x];
  ColumnRuns runs;
  runs.Find(column_step.data(), n_cols, t > 1.0 ? 1 : -1);

  // The first sweep adds each row to its steps side by side; the second adds
  // it a run of columns at a time (ColumnRuns). Runs that move one step a
  // column, and single pixels, go into two tables in turn, so that
  // neighbours do not wait on each other's sum; the tables are added at the
  // end.
  std::array<std::int32_t, kMaxSteps> first{}, second{}, second_odd{};
  const SpanView aperture(sums.yxx);
  if (!aperture.empty()) {
    const int last_row = std::min(aperture.last_row(), n_rows - 1);
    DispatchVector([&] {
      const int level_shift = shift;  // a local: the tables' stores cannot change it
      for (int y = std::max(0, aperture.first_row()); y <= last_row; ++y) {
        const Span* span = aperture.RowSpan(y);
        const int x0 = std::max<int>(0, span->first), x1 = std::min<int>(span->last, n_cols - 1);
        if (x0 > x1) continue;
        const std::int16_t* __restrict row = frame.Row(y);
        std::int32_t* __restrict first_steps = first.data() - row_offset[y];
        for (int x = x0; x <= x1; ++x) first_steps[x] += row[x] >> level_shift;
        switch (runs.kind) {
          case ColumnRuns::kSameStep:
            for (int r = runs.run_of[x0], a = x0; a <= x1; ++r) {
              const int b = std::min(runs.first[r + 1] - 1, x1);
              std::int32_t sum = 0;
              for (int x = a; x <= b; ++x) sum += row[x] >> level_shift;
              second[y + column_step[a]] += sum;
              a = b + 1;
            }
            break;
          case ColumnRuns::kNextStep:
            for (int r = runs.run_of[x0], a = x0; a <= x1; ++r) {
              const int b = std::min(runs.first[r + 1] - 1, x1);
              std::int32_t* __restrict table = (r & 1) != 0 ? second_odd.data() : second.data();
              // Column x of the run takes step y + column_step[a] + direction * (x - a).
              if (runs.direction > 0) {
                const int base = y + column_step[a] - a;
                for (int x = a; x <= b; ++x) table[base + x] += row[x] >> level_shift;
              } else {
                // Written forwards, read backwards: the compiler vectorises it.
                std::int32_t* __restrict steps = table + y + column_step[b];
                const std::int16_t* __restrict pixels = row + b;
                for (int i = 0; i <= b - a; ++i) steps[i] += pixels[-i] >> level_shift;
              }
              a = b + 1;
            }
            break;
          case ColumnRuns::kPixels: {
            std::int32_t* const even_steps = second.data() + y;
            std::int32_t* const odd_steps = second_odd.data() + y;
            int x = x0;
            for (; x + 1 <= x1; x += 2) {
              even_steps[column_step[x]] += row[x] >> level_shift;
              odd_steps[column_step[x + 1]] += row[x + 1] >> level_shift;
            }
            if (x <= x1) even_steps[column_step[x]] += row[x] >> level_shift;
            break;
          }
        }
      }
      for (int k = 0; k < kMaxSteps; ++k) second[k] += second_odd[k];
    });
  }
  const int limit = 2 * n_cols;
  double p1 = 0.0, p2 = 0.0;
  const double w1 = KnifeCrossings(first.data(), limit, low, high, p1, p2) ? (p2 - p1) * multiplier / length : 0.0;
  const double w2 = KnifeCrossings(second.data(), limit, low, high, p1, p2) ? (p2 - p1) * multiplier / length : 0.0;
  results.Quant.BeamWidth = TDblPoint(std::max(w1, w2), std::min(w1, w2));
  results.Quant.Diameter = (w1 + w2) * 0.5;
}

}  // namespace

bool KnifeCrossings(const std::int32_t* slices, int limit, double low, double high, double& p1, double& p2) {
  double sum = 0.0;
  int k = 0;
  for (;; ++k) {
    if (k >= limit) return false;
    sum += slices[k];
    if (sum >= low) break;
  }
  double before = sum - slices[k];
  p1 = slices[k] != 0 ? k + (low - before) / slices[k] : k;
  // The slice that reached low counts towards high as well.
  while (sum < high) {
    if (++k >= limit) return false;
    sum += slices[k];
  }
  before = sum - slices[k];
  p2 = slices[k] != 0 ? k + (high - before) / slices[k] : k;
  return true;
}

void KnifeEdge(const FrameView& frame, int shift, const FrameSums& sums, const ComputationsStruct& comp,
               ResultsStruct& results) {
  const double scale = std::ldexp(1.0, frame.pixel_bits_fraction - shift);
  const double low = results.Quant.ApertureTotal * comp.ClipLow * 0.01 * scale;
  const double high = results.Quant.ApertureTotal * comp.ClipHigh * 0.01 * scale;
  if (!(low > 0.0) || !(high > 0.0)) {
    results.Quant.BeamWidth = TDblPoint(0.0, 0.0);
    results.Quant.Diameter = 0.0;
    return;
  }
  if (comp.Ellip) {
    BeamAxes(frame, shift, sums, low, high, comp.Multiplier, results.Ellip.Rotation, results);
  } else {
    ImageAxes(frame, sums, low, high, comp.Multiplier, results);
  }
}

}  // namespace morvane
