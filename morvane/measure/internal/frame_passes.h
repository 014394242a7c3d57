// What the passes of frame_sums.h share: the per-thread tables of a pass split
// among threads, the split itself, and the row loops.
//
// Every row loop is a plain loop over one row's span that the compiler
// vectorises; each pass runs in the build of the current vector level, AVX2
// at most (morvane/lib/vector_dispatch.h), which inlines these loops into it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "morvane/lib/row_workers.h"
#include "morvane/lib/vector_dispatch.h"
#include "morvane/measure/frame_sums.h"
#include "morvane/lib/vector_level.h"

namespace morvane {

// The level sample counts levels in bins that are 1/32 of their level wide
// (every level up to 63, then 32 bins per octave; one bin for the levels of 0
// and below), in a few tables taken in turn, so that the counts of
// neighbouring samples (which mostly fall in the same bin) do not wait for
// each other.
inline constexpr int kSampleBins = 32 * 11;
inline constexpr int kSampleTables = 4;
// The sample takes every fourth pixel of every sixteenth row: rows y with
// (y & kSampleRows) == 0.
inline constexpr int kSampleRows = 15;
// The octave of a level from its bits above the lowest six: 0 below 64, else
// 1..9. A look-up, where a bit scan costs some processors several cycles.
inline constexpr auto kOctaves = [] {
  std::array<std::uint8_t, 512> octaves{};
  for (unsigned high = 0; high < octaves.size(); ++high)
    octaves[high] = static_cast<std::uint8_t>(std::bit_width(high));
  return octaves;
}();
inline int SampleBin(int level) {
  // Without a branch: the levels of a beam's edge fall on both sides of 64.
  const auto v = static_cast<unsigned>(std::clamp(level, 0, 32767));
  const int octave = kOctaves[v >> 6];
  return 32 * octave + static_cast<int>(v >> octave);
}
// The lowest level of a bin (0 for the bin of 0 and below).
inline int SampleBinLow(int bin) {
  if (bin < 64) return bin;
  const int octave = (bin >> 5) - 1;
  return ((bin & 31) | 32) << octave;
}

// The level table is counted into this many tables, taken by the pixels in
// turn, and folded over the band counted: neighbouring pixels of the same
// level (the dark background, mostly) then do not wait on one another's
// count.
inline constexpr int kCountWays = 4;

// Frames of kSharedFramePixels and more share their passes among threads,
// in chunks of this many rows.
inline constexpr int kChunkRows = 32;

struct FrameSums::Scratch {
  // What one thread of a threaded pass gathers before the threads' results
  // are combined. Tables are all zero between passes.
  struct Part {
    std::int32_t columns[kMaxFrameCols];
    std::int16_t column_high[kMaxFrameCols];  // -32768 between passes
    std::int64_t sample[kSampleTables][kSampleBins];
    std::unique_ptr<std::uint32_t[]> counts;  // kLevels, at level + kLevelOffset
    // The other ways of a count (kCountWays), zero between counts.
    std::unique_ptr<std::uint32_t[]> ways[kCountWays - 1];
    std::int64_t total, aperture, sample_total, sample_pixels;
    std::int64_t above;  // levels above a counted band
    bool used_ways;      // a count went into the other ways
    ClipSums clip;
    ClipSums located[kLocatedLevels];  // pixels (n) and sums of x and y at levels a count locates
  };
  Part parts[RowWorkers::kMaxThreads];
};

namespace internal {

// The number of slots of a pass over rows begin..end-1 of `frame`: one per
// thread when the pass is shared among the workers, else 1.
inline int PassSlots(const FrameSums& sums, const FrameView& frame, int begin, int end) {
  const RowWorkers* workers = SharedWorkers(sums.workers, frame.n_rows, frame.n_cols);
  return workers == nullptr || end - begin < 2 * kChunkRows ? 1 : workers->threads();
}

// Calls part(slot, first, end) for chunks of rows begin..end-1, on the
// workers when there is more than one slot (the chunks go to whichever thread
// is free, and `slot` names the thread), each in the build of the current
// vector level (AVX2 at most). A part adds what it finds into its slot's partial results;
// they are combined after the pass, and being integer sums they come out the
// same whichever thread took which chunk, or in which order. With `from_end`
// the chunks are taken from the last (FrameSums::FromEnd).
template <class Part>
void RunChunks(const FrameSums& sums, int slots, int begin, int end, bool from_end, Part&& part) {
  if (slots <= 1) {
    DispatchVector([&] {
      if (from_end) {
        ChunksFromEnd(end - begin, kChunkRows, [&](int b, int e) { part(0, begin + b, begin + e); });
      } else {
        part(0, begin, end);
      }
    });
    return;
  }
  sums.workers->RunChunks(
      end - begin, kChunkRows,
      [&](int slot, int b, int e) { DispatchVector([&] { part(slot, begin + b, begin + e); }); }, from_end);
}

// A pixel's level. At level shift 0 (every frame the computations measure)
// the level is the pixel itself, and the loops need no shift: the row loops
// take the level as a template argument, chosen once per pass (WithLevels).
struct SameLevel {
  std::int16_t operator()(std::int16_t pixel) const { return pixel; }
};
struct ShiftedLevel {
  int shift;
  std::int16_t operator()(std::int16_t pixel) const { return static_cast<std::int16_t>(pixel >> shift); }
};
template <class Fn>
void WithLevels(int shift, Fn&& fn) {
  if (shift == 0) {
    fn(SameLevel{});
  } else {
    fn(ShiftedLevel{shift});
  }
}

// Row sums of 16-bit values are exact in 32 bits.
static_assert(std::int64_t{kMaxFrameCols} * 32768 <= INT32_MAX);

template <class Level>
std::int32_t SumLevels(const std::int16_t* __restrict row, int from, int to, Level level) {
  std::int32_t sum = 0;
  for (int x = from; x < to; ++x) sum += level(row[x]);
  return sum;
}

// Asks for the first n_cols pixels of a row ahead of their use. The frame
// store's rows lie a page apart, and the hardware's own fetching starts
// afresh on each page: over short rows it hardly starts at all.
inline void PrefetchRow(const std::int16_t* row, int n_cols) {
  for (int x = 0; x < n_cols; x += 32) __builtin_prefetch(row + x);
}

// Asks for the first line of a row ahead of its use, where the hardware's own
// fetching would start only when the row is read: once it is on its way the
// hardware follows on through the row, and asking for every line of it costs
// the pass more than it saves.
inline void PrefetchRowStart(const std::int16_t* row) { __builtin_prefetch(row); }

// Whether any of a[0..kScanBlock-1] passes `test`: a loop the compiler
// vectorises, where a loop that stops at the first would go one by one.
inline constexpr int kScanBlock = 32;
// (The flags are as wide as the values, for the compiler's vectors.)
template <class T, class Test>
bool AnyInBlock(const T* a, Test test) {
  T any = 0;
  for (int i = 0; i < kScanBlock; ++i) any |= test(a[i]) ? T{1} : T{0};
  return any != 0;
}

// The first i of first..last with test(a[i]), or last + 1.
template <class T, class Test>
int FirstWhere(const T* a, int first, int last, Test test) {
  while (first + kScanBlock <= last + 1 && !AnyInBlock(a + first, test)) first += kScanBlock;
  while (first <= last && !test(a[first])) ++first;
  return first;
}
// The last i of first..last with test(a[i]), or first - 1.
template <class T, class Test>
int LastWhere(const T* a, int first, int last, Test test) {
  while (last - kScanBlock + 1 >= first && !AnyInBlock(a + last - kScanBlock + 1, test)) last -= kScanBlock;
  while (last >= first && !test(a[last])) --last;
  return last;
}

// The first column of first..last whose level is `level` (there is one).
inline int FirstAt(const std::int16_t* row, int first, int last, int shift, int level) {
  // At shift 0 (the usual) the pixels are compared as they are, 16 bits to a
  // lane.
  const auto at = static_cast<std::int16_t>(level);
  if (shift == 0) return FirstWhere(row, first, last, [=](std::int16_t pixel) { return pixel == at; });
  return FirstWhere(row, first, last, [=](std::int16_t pixel) { return (pixel >> shift) == level; });
}

// The rows of begin..end-1 from the first to the last whose highest level
// reaches `level` (an empty range when none does): a pass that looks only
// for such levels splits these among its parts, so that each part gets its
// share of the rows it reads.
struct RowRange {
  int begin, end;
};
inline RowRange RowsReaching(const FrameSums& sums, int level, int begin, int end) {
  const auto reaches = [=](std::int32_t high) { return high >= level; };
  begin = FirstWhere(sums.RowHigh, begin, end - 1, reaches);
  end = LastWhere(sums.RowHigh, begin, end - 1, reaches) + 1;
  return RowRange{begin, end};
}

// The columns of the aperture whose highest level reaches `level`: first..last
// (first > last when there is none).
struct ColumnRange {
  int first, last;
};
inline ColumnRange ColumnsReaching(const FrameSums& sums, int level, int n_cols) {
  // Compared in 16 bits, as the levels are.
  if (level > 32767) return ColumnRange{n_cols, n_cols - 1};
  const auto at = static_cast<std::int16_t>(std::max(level, -32768));
  const auto reaches = [=](std::int16_t high) { return high >= at; };
  const int first = FirstWhere(sums.ColumnHigh, 0, n_cols - 1, reaches);
  return ColumnRange{first, LastWhere(sums.ColumnHigh, first, n_cols - 1, reaches)};
}

// The columns first..last of a row with their span clipped to the frame; an
// empty span has first > last.
struct RowSpan {
  int first, last;
  bool empty() const { return first > last; }
};
inline RowSpan SpanOf(const SpanView& aperture, int y, int n_cols) {
  const Span* span = aperture.RowSpan(y);
  if (span == nullptr) return RowSpan{0, -1};
  return RowSpan{std::max<int>(0, span->first), std::min<int>(span->last, n_cols - 1)};
}
// The same limited to the columns of `columns`.
inline RowSpan SpanOf(const SpanView& aperture, int y, const ColumnRange& columns) {
  const Span* span = aperture.RowSpan(y);
  if (span == nullptr) return RowSpan{0, -1};
  return RowSpan{std::max<int>(columns.first, span->first), std::min<int>(span->last, columns.last)};
}

// Moments of a row are taken over blocks of this many columns, about the
// block's first column, so that they are exact in 32 bits; then folded.
inline constexpr int kMomentBlock = 256;
static_assert(std::int64_t{32768} * (kMomentBlock * (kMomentBlock - 1) / 2) <= INT32_MAX);

}  // namespace internal
}  // namespace morvane
