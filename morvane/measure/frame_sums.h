// The one pass over all pixels of a frame that the later stages work from: the
// frame total, a table of pixel counts and coordinate sums per pixel level, the
// row and column sums of the aperture, and where its highest and lowest pixels
// are.
//
// A level is a pixel value shifted right (arithmetically) by the level shift.
// The level table has an entry per level -32768 .. 32767 at index
// level + kLevelOffset; only the levels of the current shift are cleared and
// filled (65536 >> shift of them, centred on 0).
#pragma once

#include <cstdint>
#include <memory>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"
#include "platform/win/windef.h"

namespace morvane {

inline constexpr int kLevels = 65536;
inline constexpr int kLevelOffset = 32768;

// Per-level sums of the aperture's pixels. A work record: the coordinate sums
// are 64-bit, since a 2,048 x 2,048 frame with many pixels at one level (a flat
// background, a saturated top) overflows 32 bits.
struct tagSumStruct {
  std::uint32_t Count;  // pixels of the aperture at this level
  std::uint32_t unused;
  std::uint64_t X;  // sum of their column indices
  std::uint64_t Y;  // sum of their row indices
};

// Scratch of the pass: the per-level sums split into four lanes by column
// (x mod 4), so that neighbouring pixels at one level (a dark background, a
// flat top) do not wait for each other's update. Each lane keeps the count in
// the top bits of one word and the column sum below it. All zero between
// passes; the pass folds the lanes into the level table and clears them.
struct SumLanes {
  struct alignas(64) Level {
    std::uint64_t count_x[4];  // count << kLaneCountShift | sum of columns
    std::uint32_t y[4];        // sum of rows
    std::uint32_t unused[4];
  };
  Level levels[kLevels];

  // Zeroed, or null when the memory cannot be had.
  static std::unique_ptr<SumLanes> Allocate();
};
inline constexpr int kLaneCountShift = 40;

// The work tables of one frame's measurement.
struct FrameSums {
  tagSumStruct* Sums;  // kLevels entries
  int* Columns;        // kMaxFrameCols: sum of the aperture's levels per column
  int* Rows;           // kMaxFrameRows: sum of the aperture's levels per row
  Span* yxx;           // kMaxSpans: the aperture spans
};

// Fills the level table, column and row sums, and the peak and valley
// positions for the pixels inside `spans`, and returns the total of the
// levels of the whole frame. An empty span list gives 0.0 and sums nothing.
// Ties go to the first pixel in row order, then column order.
double Histograms(const FrameView& frame, tagSumStruct* sums, SumLanes& lanes, int shift, int* columns, int* rows,
                  POINT& peak, POINT& valley, const Span* spans);

}  // namespace morvane
