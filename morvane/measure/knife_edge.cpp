#include "morvane/measure/knife_edge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "morvane/lib/row_workers.h"

#include "morvane/lib/vector_dispatch.h"
#include "morvane/measure/internal/lanes.h"
#include "morvane/lib/vector_level.h"
#include "morvane/measure/knife_edge_bands.h"
#include "morvane/measure/knife_edge_columns.h"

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
// short: from AVX2 up the second sweep is then found by coarse steps
// (knife_edge_columns.h), below it (and where a level is negative) the
// aperture is taken in bands of rows instead (AddBandColumns).
struct ColumnRuns {
  enum Kind { kSameStep, kNextStep, kBands };
  // Runs shorter than this on average cost more than they save.
  static constexpr int kMinMeanRun = 16;

  Kind kind = kBands;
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
      kind = kBands;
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

// Between the axes and the diagonals the runs are short: the second sweep
// takes the aperture in bands of kBand rows. A band's pixels are turned into
// columns of kBand rows (a transposition in registers); column x adds to steps
// y0 + column_step[x] + 0 .. kBand - 1. Taken in the order in which the step
// grows (by 0 or 1 from column to column), the columns add into a window of
// kBand steps that moves up one step whenever the step grows, handing on the
// step it leaves, which no later column reaches: no sum waits on a store.
// GCC vector types: the same code for the baseline; the AVX2 build is in
// knife_edge_bands_avx2.cpp.
constexpr int kBand = 8;
using Sums8 = internal::I32x8;

// Eight rows of eight levels (`stride` apart) to eight columns of eight rows,
// every vector in a register.
inline void Transpose8(const std::int32_t* p, std::ptrdiff_t stride, Sums8* columns) {
  Sums8 rows[kBand];
#pragma GCC unroll 8
  for (int r = 0; r < kBand; ++r) __builtin_memcpy(&rows[r], p + r * stride, sizeof(Sums8));
  internal::Transpose8(rows);
#pragma GCC unroll 8
  for (int j = 0; j < kBand; ++j) columns[j] = rows[j];
}

// One column of a band into its window: when the step grew, the window first
// hands on its lowest step and moves up one.
// (References: a vector argument by value would change with the vector level.)
inline void IntoWindow(Sums8& window, const Sums8& column, const Sums8& grew_mask, std::int32_t& handed_on) {
  handed_on = window[0];
  const Sums8 moved = __builtin_shufflevector(window, Sums8{}, 1, 2, 3, 4, 5, 6, 7, 8);
  window = ((moved & grew_mask) | (window & ~grew_mask)) + column;
}

// Four bands side by side share the column loop: their windows do not wait
// on each other.
constexpr int kBandsTogether = 4;
constexpr int kGroupRows = kBand * kBandsTogether;
static_assert(kGroupRows == internal::kKnifeGroupRows);

// A group's levels, row by row (zero outside the aperture),
// a block of its columns, and the steps each band hands on.
struct BandScratch {
  static constexpr int kStride = kMaxFrameCols + kBand;
  alignas(32) std::int32_t rows[kGroupRows][kStride];
  Sums8 columns[kBandsTogether][kBand];
  std::int32_t steps[kBandsTogether][kMaxFrameCols + kBand];
};
static_assert(kBandsTogether == 4, "AddBandColumns keeps four windows");

// Adds the group's columns first .. last (taken from `last` down when the
// step grows leftwards) to steps y0 + 8 b + column_step[x] + i.
inline void AddBandColumns(BandScratch& scratch, int first, int last, int y0, const int* column_step, int direction,
                           std::int32_t* second) {
  const int n = last - first + 1;
  const int blocks = (n + kBand - 1) / kBand;
  const int start = direction > 0 ? 0 : n - 1;
  // window_b[i]: step base + moved + i of band b.
  Sums8 window0{}, window1{}, window2{}, window3{};
  int moved = 0;
  int previous = column_step[first + start];
  for (int k = 0; k < blocks; ++k) {
    const int block = (direction > 0 ? k : blocks - 1 - k) * kBand;
    for (int b = 0; b < kBandsTogether; ++b) {
      Transpose8(&scratch.rows[kBand * b][block], BandScratch::kStride, scratch.columns[b]);
    }
    for (int c = 0; c < kBand; ++c) {
      const int j = direction > 0 ? c : kBand - 1 - c;
      if (block + j >= n) continue;  // past the group's columns (zeros)
      const int step = column_step[first + block + j];
      const int grew = step - previous;  // 0 or 1
      previous = step;
      const Sums8 grew_mask = Sums8{} - grew;
      IntoWindow(window0, scratch.columns[0][j], grew_mask, scratch.steps[0][moved]);
      IntoWindow(window1, scratch.columns[1][j], grew_mask, scratch.steps[1][moved]);
      IntoWindow(window2, scratch.columns[2][j], grew_mask, scratch.steps[2][moved]);
      IntoWindow(window3, scratch.columns[3][j], grew_mask, scratch.steps[3][moved]);
      moved += grew;
    }
  }
  const Sums8 windows[kBandsTogether] = {window0, window1, window2, window3};
  for (int b = 0; b < kBandsTogether; ++b) {
    __builtin_memcpy(&scratch.steps[b][moved], &windows[b], sizeof(Sums8));
    std::int32_t* __restrict const steps = second + y0 + kBand * b + column_step[first + start];
    const std::int32_t* __restrict const sums = scratch.steps[b];
    for (int i = 0; i < moved + kBand; ++i) steps[i] += sums[i];
  }
}

// The knife at the beam's angle: the first sweep's step of pixel (x, y) is
// x - row_offset[y], the second's y + column_step[x].
struct KnifeLines {
  std::array<int, kMaxFrameRows> row_offset;
  std::array<int, kMaxFrameCols> column_step;
  double length;  // of a step, in pixels of the steps' axis
  int direction;  // how the second sweep's step moves from column to column

  KnifeLines(int n_rows, int n_cols, double rotation) {
    // 0 <= theta < 90 whole degrees.
    const int theta = ((-TruncateToInt(rotation)) % 90 + 90) % 90;
    double t = std::tan(theta * 3.1415926 / 180.0);
    const double tt = t <= 1.0 ? t : 1.0 / t;
    for (int x = 0; x < n_cols; ++x) {
      column_step[x] = static_cast<int>((t <= 1.0 ? n_cols - x - 1 : x) * tt + 0.5);
    }
    for (int y = 0; y < n_rows; ++y) {
      row_offset[y] = -static_cast<int>((t <= 1.0 ? y : n_rows - y - 1) * tt + 0.5);
    }
    length = std::sqrt(tt * tt + 1.0);
    direction = t > 1.0 ? 1 : -1;
  }
};

// The sweeps' tables: only the steps this frame can reach are cleared: a
// pixel's step is below n_cols + n_rows (a group's last steps up to
// kGroupRows past it), and the crossings read 2 * n_cols of them. A group's
// last steps may lie past the last step (rows below the frame, all zero).
// Runs that move one step a column go into second and second_odd in turn, so
// that neighbours do not wait on each other's sum.
struct KnifeSteps {
  KnifeSteps() = default;
  KnifeSteps(int n_rows, int n_cols) { Clear(n_rows, n_cols); }
  void Clear(int n_rows, int n_cols) {
    used = std::max(2 * n_cols, n_cols + n_rows + kGroupRows);
    std::fill_n(first.begin(), used, 0);
    std::fill_n(second.begin(), used, 0);
    columns.Clear();
  }
  int used = 0;
  std::array<std::int32_t, kMaxSteps + kGroupRows> first, second, second_odd;
  internal::KnifeColumnTotals columns;  // the second sweep by coarse steps
};

// The aperture's rows the sweeps take, in the frame.
struct KnifeAperture {
  const FrameView& frame;
  int shift;
  const SpanView& aperture;
  int first_row, last_row, n_cols;

  // The aperture's columns in row y, or false when it has none.
  bool ColumnsOf(int y, int& x0, int& x1) const {
    const Span* span = aperture.RowSpan(y);
    x0 = std::max<int>(0, span->first);
    x1 = std::min<int>(span->last, n_cols - 1);
    return x0 <= x1;
  }
};

// The first sweep adds each row to its steps side by side.
inline void FirstSweep(const KnifeAperture& a, const KnifeLines& lines, int level_shift, int y, int x0, int x1,
                       std::int32_t* first) {
  const std::int16_t* __restrict row = a.frame.Row(y);
  std::int32_t* __restrict first_steps = first - lines.row_offset[y];
  for (int x = x0; x <= x1; ++x) first_steps[x] += row[x] >> level_shift;
}

// Both sweeps where the second's runs are short: it takes groups of rows in
// bands (AddBandColumns).
inline void SweepsInBands(const KnifeAperture& a, const KnifeLines& lines, int level_shift, BandScratch& band,
                          KnifeSteps& steps) {
  const int n_cols = a.n_cols, first_row = a.first_row, last_row = a.last_row;
  for (int y0 = first_row; y0 <= last_row; y0 += kGroupRows) {
    // The columns any row of the group has.
    int x0[kGroupRows], x1[kGroupRows], low = n_cols, high = -1;
    for (int j = 0; j < kGroupRows; ++j) {
      if (y0 + j > last_row || !a.ColumnsOf(y0 + j, x0[j], x1[j])) {
        x0[j] = n_cols;
        x1[j] = -1;
        continue;
      }
      FirstSweep(a, lines, level_shift, y0 + j, x0[j], x1[j], steps.first.data());
      low = std::min(low, x0[j]);
      high = std::max(high, x1[j]);
    }
    if (low > high) continue;
    const int padded = (high - low + kBand) / kBand * kBand;
    for (int j = 0; j < kGroupRows; ++j) {
      std::int32_t* __restrict out = band.rows[j];
      std::fill(out, out + padded, 0);
      if (x0[j] > x1[j]) continue;
      const std::int16_t* __restrict row = a.frame.Row(y0 + j);
      for (int x = x0[j]; x <= x1[j]; ++x) out[x - low] = row[x] >> level_shift;
    }
    AddBandColumns(band, low, high, y0, lines.column_step.data(), lines.direction, steps.second.data());
  }
}

// Both sweeps where the second's runs are long: it adds a row a run of
// columns at a time (ColumnRuns).
inline void SweepsInRuns(const KnifeAperture& a, const KnifeLines& lines, int level_shift, const ColumnRuns& runs,
                         KnifeSteps& steps) {
  const int used = steps.used, first_row = a.first_row, last_row = a.last_row;
  std::fill_n(steps.second_odd.begin(), used, 0);
  for (int y = first_row; y <= last_row; ++y) {
    int x0 = 0, x1 = -1;
    if (!a.ColumnsOf(y, x0, x1)) continue;
    FirstSweep(a, lines, level_shift, y, x0, x1, steps.first.data());
    const std::int16_t* __restrict row = a.frame.Row(y);
    if (runs.kind == ColumnRuns::kSameStep) {
      for (int r = runs.run_of[x0], c = x0; c <= x1; ++r) {
        const int b = std::min(runs.first[r + 1] - 1, x1);
        std::int32_t sum = 0;
        for (int x = c; x <= b; ++x) sum += row[x] >> level_shift;
        steps.second[y + lines.column_step[c]] += sum;
        c = b + 1;
      }
      continue;
    }
    for (int r = runs.run_of[x0], c = x0; c <= x1; ++r) {
      const int b = std::min(runs.first[r + 1] - 1, x1);
      std::int32_t* __restrict table = (r & 1) != 0 ? steps.second_odd.data() : steps.second.data();
      // Column x of the run takes step y + column_step[c] + direction * (x - c).
      if (runs.direction > 0) {
        const int base = y + lines.column_step[c] - c;
        for (int x = c; x <= b; ++x) table[base + x] += row[x] >> level_shift;
      } else {
        // Written forwards, read backwards: the compiler vectorises it.
        std::int32_t* __restrict out = table + y + lines.column_step[b];
        const std::int16_t* __restrict pixels = row + b;
        for (int i = 0; i <= b - c; ++i) out[i] += pixels[-i] >> level_shift;
      }
      c = b + 1;
    }
  }
  for (int k = 0; k < used; ++k) steps.second[k] += steps.second_odd[k];
}

// Both sweeps over the aperture, in the widest build there is for the
// second sweep's shape.
void Sweep(const KnifeAperture& a, const KnifeLines& lines, const ColumnRuns& runs, KnifeSteps& steps) {
  const bool bands = runs.kind == ColumnRuns::kBands;
  if (bands && internal::KnifeBandsAvx2Runs()) {
    internal::KnifeBandsAvx2(a.frame, a.shift, a.aperture, a.first_row, a.last_row, a.n_cols, lines.row_offset.data(),
                             lines.column_step.data(), runs.direction, steps.used, steps.first.data(),
                             steps.second.data());
  } else if (bands) {
    // Kept by each thread: the workers sweep a large frame in many chunks.
    thread_local const std::unique_ptr<BandScratch> band = std::make_unique_for_overwrite<BandScratch>();
    DispatchVector([&] {
      const int level_shift = a.shift;  // a local: the tables' stores cannot change it
      SweepsInBands(a, lines, level_shift, *band, steps);
    });
  } else {
    DispatchVector([&] {
      const int level_shift = a.shift;
      SweepsInRuns(a, lines, level_shift, runs, steps);
    });
  }
}

// Large frames share the sweeps among the row workers in chunks of this
// many rows (a group of the bands' builds): small enough that the threads
// finish close together.
constexpr int kSharedChunkRows = kGroupRows;

// `sweep(rows, tables)` over the aperture's rows, shared among the workers
// when the frame is large: each thread adds its chunks into tables of its
// own, added up at the end. The steps are integer sums of the same pixels
// however the rows are split, so the result never depends on the number of
// threads.
template <class RowsSweep>
void ShareRows(const KnifeAperture& a, RowWorkers* workers, KnifeSteps& steps, RowsSweep&& sweep) {
  const int rows = a.last_row - a.first_row + 1;
  workers = SharedWorkers(workers, a.frame.n_rows, a.frame.n_cols);
  if (workers == nullptr || rows < 2 * kSharedChunkRows) {
    sweep(a, steps);
    return;
  }
  // Slot 0 (the caller) adds into `steps`; a worker into its thread's
  // tables (kept from one frame to the next), cleared on its first chunk.
  std::vector<KnifeSteps*> parts(static_cast<std::size_t>(workers->threads() - 1), nullptr);
  const int n_rows = std::min(a.frame.n_rows, kMaxFrameRows), n_cols = a.n_cols;
  workers->RunChunks(rows, kSharedChunkRows, [&](int slot, int begin, int end) {
    KnifeSteps* into = &steps;
    if (slot > 0) {
      KnifeSteps*& part = parts[static_cast<std::size_t>(slot - 1)];
      if (part == nullptr) {
        thread_local const std::unique_ptr<KnifeSteps> tables = std::make_unique<KnifeSteps>();
        part = tables.get();
        part->Clear(n_rows, n_cols);
      }
      into = part;
    }
    sweep(KnifeAperture{a.frame, a.shift, a.aperture, a.first_row + begin, a.first_row + end - 1, a.n_cols}, *into);
  });
  for (const KnifeSteps* part : parts) {
    if (part == nullptr) continue;
    for (int k = 0; k < steps.used; ++k) {
      steps.first[k] += part->first[k];
      steps.second[k] += part->second[k];
    }
    for (std::size_t g = 0; g < steps.columns.before.size(); ++g) steps.columns.before[g] += part->columns.before[g];
    steps.columns.negative |= part->columns.negative;
  }
}

// Beam axes: the knife is a line of pixels at the beam's angle. Step k of the
// first sweep takes pixel (row offset of y + k, y) of every aperture row, step
// k of the second takes pixel (x, column offset of x + k) of every column, so
// each aperture pixel belongs to one step of each sweep: both are summed in a
// single pass over the aperture.
void BeamAxes(const FrameView& frame, int shift, const FrameSums& sums, double low, double high, double multiplier,
              double rotation, ResultsStruct& results) {
  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  const KnifeLines lines(n_rows, n_cols, rotation);
  KnifeSteps steps(n_rows, n_cols);
  const SpanView aperture(sums.yxx);
  const int limit = 2 * n_cols;
  double p1 = 0.0, p2 = 0.0;
  double w2 = 0.0;
  bool second_found = false;
  if (!aperture.empty()) {
    const int first_row = std::max(0, aperture.first_row());
    const int last_row = std::min(aperture.last_row(), n_rows - 1);
    const KnifeAperture a{frame, shift, aperture, first_row, last_row, n_cols};
    ColumnRuns runs;
    runs.Find(lines.column_step.data(), n_cols, lines.direction);
    // Short runs: the second sweep by coarse steps, unless a level is
    // negative (its running total could then fall inside a block). A frame
    // whose sums pass met a level below 0 (one with its baseline taken off)
    // goes to the band sweep at once rather than after a pass; the pass
    // still checks, for the levels it reads.
    if (runs.kind == ColumnRuns::kBands && internal::KnifeColumnsRun() && sums.valley_level() >= 0) {
      thread_local const std::unique_ptr<internal::KnifeStepColumns> kept_columns =
          std::make_unique<internal::KnifeStepColumns>();
      // A reference the workers share: a thread-local names each thread's own.
      internal::KnifeStepColumns* const columns = kept_columns.get();
      columns->Find(lines.column_step.data(), n_cols);
      ShareRows(a, sums.workers, steps, [&](const KnifeAperture& rows, KnifeSteps& into) {
        internal::KnifeColumnPass(rows.frame, rows.shift, rows.aperture, rows.first_row, rows.last_row, rows.n_cols,
                                  lines.row_offset.data(), *columns, into.first.data(), into.columns);
      });
      if (!steps.columns.negative) {
        second_found = true;
        w2 = internal::KnifeColumnCrossings(frame, shift, aperture, first_row, last_row, n_cols, *columns,
                                            steps.columns, limit, low, high,
                                            SharedWorkers(sums.workers, frame.n_rows, frame.n_cols), p1, p2)
                 ? (p2 - p1) * multiplier / lines.length
                 : 0.0;
      } else {
        steps.Clear(n_rows, n_cols);
      }
    }
    if (!second_found) {
      ShareRows(a, sums.workers, steps,
                [&](const KnifeAperture& rows, KnifeSteps& into) { Sweep(rows, lines, runs, into); });
    }
  }
  const double w1 =
      KnifeCrossings(steps.first.data(), limit, low, high, p1, p2) ? (p2 - p1) * multiplier / lines.length : 0.0;
  if (!second_found) {
    w2 = KnifeCrossings(steps.second.data(), limit, low, high, p1, p2) ? (p2 - p1) * multiplier / lines.length : 0.0;
  }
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
