/*
 * Sums one frame in a single pass over its rows. Each row first adds all its pixels to the
 * returned total, then only those inside the aperture's span to the level table, the column and
 * row sums and the peak and valley search.
 */
#include "morvane/frame_sums.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// Row and column sums of levels are exact in 32 bits.
static_assert(std::int64_t{kMaxFrameCols} * 32768 <= INT32_MAX);
static_assert(std::int64_t{kMaxFrameRows} * 32768 <= INT32_MAX);

}  // namespace

double Histograms(const FrameView& frame, tagSumStruct* sums, int shift, int* columns, int* rows, POINT& peak,
                  POINT& valley, const Span* spans) {
  const int n = kLevels >> shift;
  // Clears just the n entries centred on kLevelOffset; entries outside them keep their old
  // contents.
  std::memset(sums + kLevelOffset - n / 2, 0, sizeof(tagSumStruct) * n);
  std::memset(columns, 0, sizeof(int) * kMaxFrameCols);
  std::memset(rows, 0, sizeof(int) * kMaxFrameRows);
  int peak_level = -32768, valley_level = 32767;
  peak = POINT{0, 0};
  valley = POINT{0, 0};
  // An empty span list returns 0 without summing the frame, but only after the clearing above.
  if (spans[0].row == kEndRow) return 0.0;

  const SpanView aperture(spans);
  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  tagSumStruct* const table = sums + kLevelOffset;
  std::int64_t total = 0;
  for (int y = 0; y < n_rows; ++y) {
    const std::int16_t* row = frame.Row(y);
    std::int32_t row_total = 0;
    for (int x = 0; x < n_cols; ++x) row_total += row[x] >> shift;
    total += row_total;

    const Span* span = aperture.RowSpan(y);
    if (span == nullptr) continue;
    const int first = span->first;
    // The last column is inclusive: a span of 5 to 9 in a frame 8 columns wide ends at 7.
    const int last = std::min<int>(span->last, n_cols - 1);
    if (first > last) continue;
    for (int x = first; x <= last; ++x) columns[x] += row[x] >> shift;
    std::int32_t row_sum = 0;
    for (int x = first; x <= last; ++x) {
      const int v = row[x] >> shift;
      tagSumStruct& e = table[v];
      ++e.Count;
      e.X += static_cast<std::uint64_t>(x);
      e.Y += static_cast<std::uint64_t>(y);
      row_sum += v;
      // The strict comparison keeps the first pixel among equal levels, in row order.
      if (v > peak_level) {
        peak_level = v;
        peak = POINT{x, y};
      }
      if (v < valley_level) {
        valley_level = v;
        valley = POINT{x, y};
      }
    }
    rows[y] = row_sum;
  }
  return static_cast<double>(total);
}

}  // namespace morvane
