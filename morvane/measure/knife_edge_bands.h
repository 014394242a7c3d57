// The knife edge in beam axes, second sweep between the image axes and the
// diagonals, in the AVX2 build (knife_edge_bands_avx2.cpp): the aperture taken
// in groups of four bands of eight rows, each group's pixels turned into
// columns of eight rows, one band at a time in 32-bit lanes, and added into a
// window of eight steps per band that moves up whenever the step grows
// (knife_edge.cpp describes the sweep and the portable build).
#pragma once

#include <algorithm>
#include <cstdint>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"

namespace morvane::internal {

// Rows in one group: a group's last steps lie up to this many past the
// frame's last step.
inline constexpr int kKnifeGroupRows = 32;

// A group is taken in slabs of this many columns, so that a slab's pixels
// stay in the first-level cache between their copy and their use.
inline constexpr int kKnifeSlabColumns = 128;

// While slab k (of `slabs`, from column xs) of row y (pixels `row`) is
// copied, the row's next slab is asked for (after the last, about the first
// of the row a group below): a slab reads a few lines of each row, a page
// apart, too few for the hardware's fetching, which starts afresh on each
// page.
inline void FetchNextKnifeSlab(const FrameView& frame, const std::int16_t* row, int y, int last_row, int k, int slabs,
                               int xs, int low, int high, int direction) {
  const std::int16_t* next = nullptr;
  if (k + 1 < slabs) {
    next = row + xs + direction * kKnifeSlabColumns;
  } else if (y + kKnifeGroupRows <= last_row) {
    next = frame.Row(y + kKnifeGroupRows) + (direction > 0 ? low : std::max(low, high - kKnifeSlabColumns));
  }
  if (!next) return;
  for (int x = 0; x < kKnifeSlabColumns; x += 32) __builtin_prefetch(next + x);  // a line at a time
}

// The aperture's columns x0[j] .. x1[j] in row y0 + j of a group (x0 > x1
// when it has none, as rows past last_row), and the group's columns low ..
// high. False when the group has no columns.
inline bool KnifeGroupColumns(const SpanView& aperture, int y0, int last_row, int n_cols, int (&x0)[kKnifeGroupRows],
                              int (&x1)[kKnifeGroupRows], int& low, int& high) {
  low = n_cols;
  high = -1;
  for (int j = 0; j < kKnifeGroupRows; ++j) {
    x0[j] = n_cols;
    x1[j] = -1;
    if (y0 + j <= last_row) {
      const Span* span = aperture.RowSpan(y0 + j);
      x0[j] = std::max<int>(0, span->first);
      x1[j] = std::min<int>(span->last, n_cols - 1);
    }
    if (x0[j] > x1[j]) continue;
    low = std::min(low, x0[j]);
    high = std::max(high, x1[j]);
  }
  return low <= high;
}

// The first sweep's steps that rows first_row .. last_row (first_row <=
// last_row) of n_cols columns reach: low .. high - 1, within 0 .. used - 1.
// row_offset runs one way along the rows: its extremes are at the ends.
struct KnifeReach {
  int low, high;
};
inline KnifeReach FirstSweepReach(const int* row_offset, int first_row, int last_row, int n_cols, int used) {
  const int most = std::max(row_offset[first_row], row_offset[last_row]);
  const int least = std::min(row_offset[first_row], row_offset[last_row]);
  return KnifeReach{std::clamp(-most, 0, used), std::clamp(n_cols - least, 0, used)};
}

// Whether the AVX2 build runs at the current vector level.
bool KnifeBandsAvx2Runs();

// Both sweeps over the aperture rows first_row .. last_row (at most n_cols
// columns): pixel (x, y) >> shift adds to first[x - row_offset[y]] and to
// second[y + column_step[x]]. column_step grows by 0 or 1 from column to
// column in `direction` (+1 rightwards, -1 leftwards). Steps 0 .. used - 1
// (at most the frame's largest rows + columns + kKnifeGroupRows) hold every
// step reached. Only when KnifeBandsAvx2Runs().
void KnifeBandsAvx2(const FrameView& frame, int shift, const SpanView& aperture, int first_row, int last_row,
                    int n_cols, const int* row_offset, const int* column_step, int direction, int used,
                    std::int32_t* first, std::int32_t* second);

}  // namespace morvane::internal
