#include "morvane/measure/frame_sums.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// Row and column sums of levels are exact in 32 bits.
static_assert(std::int64_t{kMaxFrameCols} * 32768 <= INT32_MAX);
static_assert(std::int64_t{kMaxFrameRows} * 32768 <= INT32_MAX);
// A lane holds at most a quarter of the frame's pixels: their count fits above
// the column sum, and the column and row sums fit their fields.
constexpr std::int64_t kLanePixels = std::int64_t{kMaxFrameRows} * kMaxFrameCols / 4;
static_assert(kLanePixels * (kMaxFrameCols - 1) < (std::int64_t{1} << kLaneCountShift));
static_assert(kLanePixels < (std::int64_t{1} << (64 - kLaneCountShift)));
static_assert(kLanePixels * (kMaxFrameRows - 1) <= UINT32_MAX);

constexpr std::uint64_t kLaneOne = std::uint64_t{1} << kLaneCountShift;

std::int32_t SumLevels(const std::int16_t* row, int from, int to, int shift) {
  std::int32_t sum = 0;
  for (int x = from; x < to; ++x) sum += row[x] >> shift;
  return sum;
}

// The first column from `first` whose level is `level`.
int FirstAt(const std::int16_t* row, int first, int shift, int level) {
  int x = first;
  while ((row[x] >> shift) != level) ++x;
  return x;
}

}  // namespace

std::unique_ptr<SumLanes> SumLanes::Allocate() { return std::unique_ptr<SumLanes>(new (std::nothrow) SumLanes()); }

double Histograms(const FrameView& frame, tagSumStruct* sums, SumLanes& lanes, int shift, int* columns, int* rows,
                  POINT& peak, POINT& valley, const Span* spans) {
  const int n = kLevels >> shift;
  std::memset(sums + kLevelOffset - n / 2, 0, sizeof(tagSumStruct) * n);
  std::memset(columns, 0, sizeof(int) * kMaxFrameCols);
  std::memset(rows, 0, sizeof(int) * kMaxFrameRows);
  int peak_level = -32768, valley_level = 32767;
  peak = POINT{0, 0};
  valley = POINT{0, 0};
  if (spans[0].row == kEndRow) return 0.0;

  const SpanView aperture(spans);
  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  SumLanes::Level* const level = lanes.levels + kLevelOffset;
  std::int64_t total = 0;
  for (int y = 0; y < n_rows; ++y) {
    const std::int16_t* row = frame.Row(y);
    const Span* span = aperture.RowSpan(y);
    const int first = span != nullptr ? std::max<int>(0, span->first) : n_cols;
    const int last = span != nullptr ? std::min<int>(span->last, n_cols - 1) : n_cols - 1;
    if (first > last) {
      total += SumLevels(row, 0, n_cols, shift);
      continue;
    }
    total += SumLevels(row, 0, first, shift) + SumLevels(row, last + 1, n_cols, shift);

    // Column and row sums and the row's extremes: plain loops over the span.
    std::int32_t row_sum = 0;
    int high = -32768, low = 32767;
    for (int x = first; x <= last; ++x) {
      const int v = row[x] >> shift;
      columns[x] += v;
      row_sum += v;
      high = std::max(high, v);
      low = std::min(low, v);
    }
    rows[y] = row_sum;
    total += row_sum;
    if (high > peak_level) {
      peak_level = high;
      peak = POINT{FirstAt(row, first, shift, high), y};
    }
    if (low < valley_level) {
      valley_level = low;
      valley = POINT{FirstAt(row, first, shift, low), y};
    }

    // The level sums, lane x mod 4.
    const auto yy = static_cast<std::uint32_t>(y);
    auto add = [&](int x, int lane) {
      SumLanes::Level& e = level[row[x] >> shift];
      e.count_x[lane] += kLaneOne + static_cast<std::uint64_t>(x);
      e.y[lane] += yy;
    };
    int x = first;
    for (; x <= last && (x & 3) != 0; ++x) add(x, x & 3);
    for (; x + 3 <= last; x += 4) {
      add(x, 0);
      add(x + 1, 1);
      add(x + 2, 2);
      add(x + 3, 3);
    }
    for (; x <= last; ++x) add(x, x & 3);
  }

  // Every level of the aperture lies between its valley and its peak.
  tagSumStruct* const table = sums + kLevelOffset;
  for (int v = valley_level; v <= peak_level; ++v) {
    SumLanes::Level& e = level[v];
    // Most levels between the valley and the peak hold no pixel: leave their
    // (already zero) entries untouched.
    if ((e.count_x[0] | e.count_x[1] | e.count_x[2] | e.count_x[3]) == 0) continue;
    std::uint64_t count = 0, xs = 0, ys = 0;
    for (int lane = 0; lane < 4; ++lane) {
      count += e.count_x[lane] >> kLaneCountShift;
      xs += e.count_x[lane] & (kLaneOne - 1);
      ys += e.y[lane];
    }
    table[v].Count = static_cast<std::uint32_t>(count);
    table[v].X = xs;
    table[v].Y = ys;
    e = SumLanes::Level{};
  }
  return static_cast<double>(total);
}

}  // namespace morvane
