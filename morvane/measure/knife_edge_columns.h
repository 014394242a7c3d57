// The knife edge in beam axes without turning the frame: the second sweep's
// step of pixel (x, y) is y + column_step[x], so a step's pixels lie on a
// staircase across the rows. One pass down the rows keeps each column's sum
// of the rows above (a vector add per row) and, where the staircase of a
// step that is a multiple of kKnifeCoarseSteps reaches a column, keeps that
// column's sum for the energy before that step. The crossings are then found
// in those coarse totals, and inside the block that holds each step by
// step, from that block's steps summed from the pixels in one walk. Integer
// sums throughout: the slices and the totals before them are the exact ones
// of the step-by-step sweep.
//
// A running total found by blocks is only right while it never falls, that
// is while no level of the aperture is negative; the pass tells, and the
// caller then sweeps step by step.
#pragma once

#include <array>
#include <cstdint>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"

namespace morvane {
class RowWorkers;
}

namespace morvane::internal {

inline constexpr int kKnifeCoarseSteps = 32;
// Steps reach below the frame's rows + columns, the crossings read 2 x columns.
inline constexpr int kKnifeCoarseBlocks = (2 * kMaxFrameCols + kMaxFrameRows) / kKnifeCoarseSteps + 2;

// The columns of each value of the second sweep's column step (a staircase
// that moves by 0 or 1 from one column to the next).
struct KnifeStepColumns {
  // Columns in windows of this many: a window's steps differ from its first
  // column's by one of a few patterns of offsets.
  static constexpr int kWindow = 8;
  static constexpr int kMaxPatterns = 16;
  int low = 0, high = -1;                      // the step values
  std::array<int, kMaxFrameCols> first, last;  // columns of value low + i
  std::array<int, kMaxFrameCols> step_of;      // the value of each column
  // Groups of kKnifeCoarseSteps values, first_group + q holding the values
  // (first_group + q - 1) kKnifeCoarseSteps + 1 .. (first_group + q) kKnifeCoarseSteps.
  int first_group = 0, last_group = -1;  // last_group counted from first_group
  std::array<int, kMaxFrameCols / kKnifeCoarseSteps + 2> group_first, group_last;  // their columns
  // The sums of each pattern of a block's windows, at its first column's step.
  static constexpr int kPatternSums = kKnifeCoarseSteps + 2 * kWindow;
  // Window w (columns kWindow w ..) has the offsets pattern_offsets[p]; its
  // sums start at window_at[w] = p kPatternSums + its first column's step.
  // patterns 0 when there are more than kMaxPatterns.
  int patterns = 0;
  std::array<int, kMaxFrameCols / kWindow> window_at;
  std::array<std::array<int, kWindow>, kMaxPatterns> pattern_offsets;

  void Find(const int* column_step, int n_cols);
};

// What one pass over some rows of the aperture gives.
struct KnifeColumnTotals {
  // before[g]: the energy of these rows at steps below g * kKnifeCoarseSteps.
  std::array<std::int64_t, kKnifeCoarseBlocks> before;
  // Scratch: the column sums and those kept for the coarse steps (padded).
  std::array<std::int32_t, kMaxFrameCols + 16> column_sums, kept_sums;
  bool negative = false;  // a level below 0 was met

  void Clear() {
    before.fill(0);
    negative = false;
  }
};

// Whether the kernels below run at the current vector level (AVX2 and up:
// below it the knife sweeps step by step).
bool KnifeColumnsRun();

// One pass over aperture rows first_row .. last_row (at most n_cols columns):
// pixel (x, y) >> shift adds to first[x - row_offset[y]], and the coarse
// totals of the second sweep grow by these rows'.
void KnifeColumnPass(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                     int n_cols, const int* row_offset, const KnifeStepColumns& steps, std::int32_t* first,
                     KnifeColumnTotals& totals);

// The second sweep's crossings from the coarse totals of the whole aperture
// (rows first_row .. last_row), as KnifeCrossings finds them over its
// slices, at most `limit` of them. The pixels of the blocks that hold them
// are summed on `workers` when there are any.
bool KnifeColumnCrossings(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                          int n_cols, const KnifeStepColumns& steps, const KnifeColumnTotals& totals, int limit,
                          double low, double high, RowWorkers* workers, double& p1, double& p2);

}  // namespace morvane::internal
