// The frame-sums pass: one read of every pixel (of the aperture's rows only,
// when the frame total is already known), which may count the level table
// too.
#include "morvane/measure/frame_sums.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "morvane/measure/internal/frame_passes.h"
#include "morvane/measure/internal/frame_rows.h"
#include "morvane/measure/internal/sample_row.h"
#include "morvane/lib/vector_level.h"
#include "morvane/measure/internal/whole_count.h"

namespace morvane {
namespace {

using internal::kMomentBlock;

// Short rows are asked for this many rows ahead of the one summed.
constexpr int kAhead = 2;

// The most bytes of rows the 256-bit build sums at once, and while the level
// table is counted.
constexpr int kRunBytes = 160 * 1024;
constexpr int kCountRunBytes = 64 * 1024;

// The most rows of the same span summed at once.
constexpr int kMostRows = internal::kWideGroupRows;

// What the span of one row gives.
struct SpanSums {
  std::int32_t sum;
  int high, low;
  std::int64_t first_moment;  // sum of x times the level, with kMoments
};

// Column sums and column highs, the row's sum, highest and lowest level of the
// span, and with kMoments its first moment: one loop, the levels compared in
// 16-bit lanes (where every processor has the minimum and maximum) and
// summed in 32-bit lanes.
template <bool kMoments, class Level>
SpanSums SumSpan(const std::int16_t* __restrict row, int first, int last, Level level, std::int32_t* __restrict columns,
                 std::int16_t* __restrict column_high) {
  SpanSums s{0, 0, 0, 0};
  std::int16_t high = -32768, low = 32767;
  for (int block = first; block <= last; block += kMomentBlock) {
    const int end = kMoments ? std::min(last + 1, block + kMomentBlock) : last + 1;
    std::int32_t block_sum = 0, block_moment = 0;
    for (int x = block; x < end; ++x) {
      const std::int16_t v = level(row[x]);
      columns[x] += v;
      block_sum += v;
      column_high[x] = std::max(column_high[x], v);
      high = std::max(high, v);
      low = std::min(low, v);
      if constexpr (kMoments) block_moment += static_cast<std::int16_t>(x - block) * v;
    }
    s.sum += block_sum;
    if constexpr (kMoments) s.first_moment += block_moment + std::int64_t{block} * block_sum;
    if constexpr (!kMoments) break;
  }
  s.high = high;
  s.low = low;
  return s;
}

// The same for two rows of the same span at once (without moments): the
// column tables are read and written once for both.
template <class Level>
void SumSpanPair(const std::int16_t* __restrict row0, const std::int16_t* __restrict row1, int first, int last,
                 Level level, std::int32_t* __restrict columns, std::int16_t* __restrict column_high, SpanSums& s0,
                 SpanSums& s1) {
  std::int32_t sum0 = 0, sum1 = 0;
  std::int16_t high0 = -32768, low0 = 32767, high1 = -32768, low1 = 32767;
  for (int x = first; x <= last; ++x) {
    const std::int16_t v0 = level(row0[x]), v1 = level(row1[x]);
    const std::int16_t v = v0 > v1 ? v0 : v1;  // a value, not std::max's reference
    columns[x] += v0 + v1;
    column_high[x] = std::max(column_high[x], v);
    sum0 += v0;
    sum1 += v1;
    high0 = std::max(high0, v0);
    low0 = std::min(low0, v0);
    high1 = std::max(high1, v1);
    low1 = std::min(low1, v1);
  }
  s0 = SpanSums{sum0, high0, low0, 0};
  s1 = SpanSums{sum1, high1, low1, 0};
}

// Every fourth pixel of the span, from a column that is a multiple of four:
// the sum of their levels per bin, into the sample tables in turn. Pixels lie
// within low..high.
template <class Level>
std::int64_t SampleSpan(const std::int16_t* row, int first, int last, Level level, int low, int high,
                        std::int64_t (*sample)[kSampleBins]) {
  std::int64_t total = 0;
  // At most kMaxFrameCols / 4 pixels: counts fit 16 bits.
  std::int16_t taken[kMaxFrameCols / 4];
  int n = 0;
  for (int x = (first + 3) & ~3; x <= last; x += 4) taken[n++] = level(row[x]);
  // Only the levels a count apart from the lowest can hold pixels when
  // every pixel is a whole count (no correction): the step is the lowest
  // bit in which any sampled level differs from the lowest.
  std::uint16_t apart = 0;
  for (int i = 0; i < n; ++i) apart |= static_cast<std::uint16_t>(taken[i] - low);
  const int step = internal::SampleStep(apart);
  if (internal::FewSampleLevels(low, high, step)) {
    for (int v = low; v <= high; v += step) {
      const auto at = static_cast<std::int16_t>(v);
      std::int16_t count = 0;
      for (int i = 0; i < n; ++i) count += taken[i] == at;
      if (count == 0) continue;
      sample[0][SampleBin(v)] += std::int64_t{v} * count;
      total += std::int64_t{v} * count;
    }
    return total;
  }
  int i = 0;
  for (; i + kSampleTables <= n; i += kSampleTables) {
    for (int t = 0; t < kSampleTables; ++t) {
      const int v = taken[i + t];
      sample[t][SampleBin(v)] += v;
      total += v;
    }
  }
  for (; i < n; ++i) {
    const int v = taken[i];
    sample[0][SampleBin(v)] += v;
    total += v;
  }
  return total;
}

}  // namespace

FrameSums::FrameSums() = default;
FrameSums::~FrameSums() = default;

std::unique_ptr<FrameSums> FrameSums::Allocate() {
  std::unique_ptr<FrameSums> sums(new (std::nothrow) FrameSums);
  if (!sums) return nullptr;
  sums->counts_.reset(new (std::nothrow) std::uint32_t[kLevels]());
  sums->sample_.reset(new (std::nothrow) std::int64_t[kSampleBins]());
  sums->count_moments_.reset(new (std::nothrow) RowCountMoments());
  sums->scratch_.reset(new (std::nothrow) Scratch());
  if (!sums->counts_ || !sums->sample_ || !sums->count_moments_ || !sums->scratch_) return nullptr;
  for (Scratch::Part& part : sums->scratch_->parts) {
    part.counts.reset(new (std::nothrow) std::uint32_t[kLevels]());
    if (!part.counts) return nullptr;
    for (auto& way : part.ways) {
      way.reset(new (std::nothrow) std::uint32_t[kLevels]());
      if (!way) return nullptr;
    }
    std::fill(std::begin(part.column_high), std::end(part.column_high), std::int16_t{-32768});
  }
  std::fill(std::begin(sums->RowHigh), std::end(sums->RowHigh), kNoLevel);
  std::fill(std::begin(sums->RowLow), std::end(sums->RowLow), 32767);
  std::fill(std::begin(sums->ColumnHigh), std::end(sums->ColumnHigh), std::int16_t{-32768});
  return sums;
}

void FrameSums::WakeWorkers(const FrameView& frame) const {
  if (RowWorkers* shared = SharedWorkers(workers, frame.n_rows, frame.n_cols)) shared->Wake();
}

bool FrameSums::FromEnd(const FrameView& frame) {
  // Frames that share their passes among the workers are those too large
  // for a core's own caches; the passes over smaller ones go in one piece.
  if (static_cast<long>(frame.n_rows) * frame.n_cols < kSharedFramePixels) return false;
  const bool from_end = next_from_end_;
  next_from_end_ = !from_end;
  return from_end;
}

void FrameSums::StartPass(const FrameView& frame, int shift, const FrameSumsRequest& request) {
  ForgetLevels();
  next_from_end_ = false;
  // Only the entries the last pass could have written hold anything.
  std::fill_n(Columns, written_cols_, 0);
  std::fill_n(ColumnHigh, written_cols_, std::int16_t{-32768});
  std::fill_n(Rows, written_rows_, 0);
  std::fill_n(RowFirst, written_rows_, 0);
  std::fill_n(RowHigh, written_rows_, kNoLevel);
  std::fill_n(RowLow, written_rows_, 32767);
  written_rows_ = std::clamp(frame.n_rows, 0, kMaxFrameRows);
  written_cols_ = std::clamp(frame.n_cols, 0, kMaxFrameCols);
  shift_ = shift;
  row_moments_ = request.row_moments;
  sampled_ = false;
  frame_total_.reset();
  aperture_total_ = 0;
}

void FrameSums::FindExtremes(const FrameView& frame, const SpanView& aperture, int begin, int end, int shift,
                             POINT& peak, POINT& valley, int& peak_level, int& valley_level) const {
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  // The extremes, then the first row that holds each: two loops the compiler
  // vectorises. Only a level beyond the starting ones (-32768 and 32767)
  // moves them.
  DispatchVector([&] {
    std::int32_t high = -32768, low = 32767;
    for (int y = begin; y < end; ++y) {
      high = std::max(high, RowHigh[y]);
      low = std::min(low, RowLow[y]);
    }
    peak_level = high;
    valley_level = low;
    if (high > -32768) {
      const int y = internal::FirstWhere(RowHigh, begin, end - 1, [=](std::int32_t v) { return v == high; });
      const internal::RowSpan span = internal::SpanOf(aperture, y, n_cols);
      peak = POINT{internal::FirstAt(frame.Row(y), span.first, span.last, shift, high), y};
    }
    if (low < 32767) {
      const int y = internal::FirstWhere(RowLow, begin, end - 1, [=](std::int32_t v) { return v == low; });
      const internal::RowSpan span = internal::SpanOf(aperture, y, n_cols);
      valley = POINT{internal::FirstAt(frame.Row(y), span.first, span.last, shift, low), y};
    }
  });
}

// The threads' column tables are merged in parts of at least this many
// columns.
constexpr int kMergeColumns = 256;

std::int64_t FrameSums::MergeParts(int slots, int n_cols, bool sample, int peak_level, int valley_level) {
  std::int64_t total = 0;
  sample_total_ = sample_pixels_ = 0;
  for (int slot = 0; slot < slots; ++slot) {
    const Scratch::Part& part = scratch_->parts[slot];
    total += part.total;
    aperture_total_ += part.aperture;
    sample_total_ += part.sample_total;
    sample_pixels_ += part.sample_pixels;
  }
  const int first_bin = SampleBin(valley_level);
  const int bins = sample && peak_level >= valley_level ? SampleBin(peak_level) - first_bin + 1 : 0;
  // Columns begin..end-1 and sample bins first_bin + from .. first_bin + to - 1.
  const auto merge = [&](int begin, int end, int from, int to) {
    for (int slot = 0; slot < slots; ++slot) {
      Scratch::Part& part = scratch_->parts[slot];
      if (slot > 0) {
        std::int32_t* __restrict const columns = part.columns;
        std::int16_t* __restrict const column_high = part.column_high;
        std::int32_t* __restrict const into = Columns;
        std::int16_t* __restrict const into_high = ColumnHigh;
        for (int x = begin; x < end; ++x) {
          into[x] += columns[x];
          into_high[x] = std::max(into_high[x], column_high[x]);
        }
        std::fill(columns + begin, columns + end, 0);
        std::fill(column_high + begin, column_high + end, std::int16_t{-32768});
      }
      for (auto& table : part.sample) {
        std::int64_t* __restrict const counts = table + first_bin;
        for (int bin = from; bin < to; ++bin) sample_[first_bin + bin] += counts[bin];
        std::fill(counts + from, counts + to, 0);
      }
    }
  };
  if (slots == 1) {
    DispatchVector([&] { merge(0, n_cols, 0, bins); });
    return total;
  }
  // Shared as well: the other threads' tables come from their caches, and
  // on the caller alone that held every thread up after the pass.
  const int parts = workers->Parts(n_cols, kMergeColumns);
  workers->Run(
      n_cols,
      [&](int part, int begin, int end) {
        int from = 0, to = 0;
        PartRows(bins, parts, part, from, to);
        DispatchVector([&] { merge(begin, end, from, to); });
      },
      kMergeColumns);
  return total;
}

double FrameSums::Pass(const FrameView& frame, int shift, POINT& peak, POINT& valley, const FrameSumsRequest& request) {
  StartPass(frame, shift, request);
  peak = POINT{0, 0};
  valley = POINT{0, 0};
  const SpanView aperture(yxx, kMaxSpans);
  if (aperture.empty()) {
    StartLevels(-32768, 32767);
    return 0.0;
  }

  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  // With the total known only the aperture's rows are read.
  const bool need_total = !request.frame_total.has_value();
  const int begin = need_total ? 0 : std::clamp(aperture.first_row(), 0, n_rows);
  const int end = need_total ? n_rows : std::clamp(aperture.last_row() + 1, begin, n_rows);
  const bool sample = request.level_sample;
  // Rows of less than half a page are asked for ahead (PrefetchRowStart); longer ones
  // keep the hardware's fetching going by themselves.
  const bool short_rows = n_cols <= 1024;
  const int slots = internal::PassSlots(*this, frame, begin, end);
  for (int slot = 0; slot < slots; ++slot) {
    Scratch::Part& part = scratch_->parts[slot];
    part.total = part.aperture = part.sample_total = part.sample_pixels = 0;
    part.used_ways = false;
  }

  // The vector builds of frame_rows.h take the pixels themselves as levels.
  VectorLevel vectors = VectorLevel::kBaseline;
#if defined(__x86_64__)
  vectors = CurrentVectorLevel();
#endif
  const bool count = request.level_table && shift == 0 && vectors >= VectorLevel::kAvx2;
  const int step = DarkStep(frame);
  internal::WithLevels(shift, [&](auto level) {
    constexpr bool kSame = std::is_same_v<decltype(level), internal::SameLevel>;
    const bool kernels = kSame && vectors >= VectorLevel::kAvx2 && !request.row_moments;
    const bool sample_rows = kSame && vectors >= VectorLevel::kAvx2;
    // The 256-bit build's runs stay in the second-level cache; shorter while
    // the level table counts each row after them, though not so short that
    // the column tables are walked for every few rows (which cost more than
    // the count's reads from the second level).
    const int run_bytes = count ? kCountRunBytes : kRunBytes;
    const int wide_run = std::clamp(run_bytes / (2 * std::max(n_cols, 1)), 2, internal::kWideGroupRows);
    const int most = kernels ? wide_run : 2;
    internal::RunChunks(*this, slots, begin, end, FromEnd(frame), [&](int slot, int first_row, int end_row) {
      Scratch::Part& part = scratch_->parts[slot];
      std::int32_t* const columns = slot == 0 ? Columns : part.columns;
      std::int16_t* const column_high = slot == 0 ? ColumnHigh : part.column_high;
      std::int64_t total = 0, aperture_sum = 0, sample_total = 0, sample_pixels = 0;
      // The level table's count of each row just summed, while it is at hand;
      // its dark levels from the lowest level of the first row counted.
      std::optional<internal::WholeCount> whole;
      for (int y = first_row; y < end_row; ++y) {
        const std::int16_t* row = frame.Row(y);
        if (short_rows && y + kAhead < end) internal::PrefetchRowStart(frame.Row(y + kAhead));
        const internal::RowSpan span = internal::SpanOf(aperture, y, n_cols);
        if (span.empty()) {
          if (need_total) total += internal::SumLevels(row, 0, n_cols, level);
          continue;
        }
        if (need_total) {
          total +=
              internal::SumLevels(row, 0, span.first, level) + internal::SumLevels(row, span.last + 1, n_cols, level);
        }
        // Rows of the same span that follow share one pass over the column
        // tables: as many as the vector build takes, two otherwise.
        int n = 1;
        if (!request.row_moments) {
          while (n < most && y + n < end_row) {
            const internal::RowSpan next = internal::SpanOf(aperture, y + n, n_cols);
            if (next.first != span.first || next.last != span.last) break;
            ++n;
          }
        }
        const std::int16_t* rows[kMostRows];  // not cleared: only the first n are read
        rows[0] = row;
        for (int k = 1; k < n; ++k) {
          rows[k] = frame.Row(y + k);
          if (short_rows && y + k + kAhead < end) internal::PrefetchRowStart(frame.Row(y + k + kAhead));
          if (need_total) {
            total += internal::SumLevels(rows[k], 0, span.first, level) +
                     internal::SumLevels(rows[k], span.last + 1, n_cols, level);
          }
        }
        SpanSums sums[kMostRows];
        if (kernels) {
#if defined(__x86_64__)
          internal::RowLevels got[kMostRows];
          internal::SumRowsAvx2(rows, n, span.first, span.last, columns, column_high, got);
          for (int k = 0; k < n; ++k) sums[k] = SpanSums{got[k].sum, got[k].high, got[k].low, 0};
#endif
        } else if (n == 2) {
          SumSpanPair(rows[0], rows[1], span.first, span.last, level, columns, column_high, sums[0], sums[1]);
        } else if (request.row_moments) {
          sums[0] = SumSpan<true>(row, span.first, span.last, level, columns, column_high);
        } else {
          sums[0] = SumSpan<false>(row, span.first, span.last, level, columns, column_high);
        }
        for (int k = 0; k < n; ++k, ++y) {
          const SpanSums& s = sums[k];
          Rows[y] = s.sum;
          RowHigh[y] = s.high;
          RowLow[y] = s.low;
          RowFirst[y] = s.first_moment;
          if (count) {
            if (!whole) {
              std::uint32_t* const table = slot == 0 ? counts_.get() : part.counts.get();
              whole.emplace(table + kLevelOffset, s.low, step, internal::kDarkPairs);
            }
            whole->Lower(s.low);
            whole->Span(rows[k], span.first, span.last);
          }
          total += s.sum;
          aperture_sum += s.sum;
          if (sample && (y & kSampleRows) == 0) {
            if (sample_rows) {
#if defined(__x86_64__)
              sample_total += internal::SampleRowAvx2(rows[k], span.first, span.last, s.low, s.high, part.sample);
#endif
            } else {
              sample_total += SampleSpan(rows[k], span.first, span.last, level, s.low, s.high, part.sample);
            }
            const int sampled_from = (span.first + 3) & ~3;
            if (sampled_from <= span.last) sample_pixels += (span.last - sampled_from) / 4 + 1;
          }
        }
        --y;  // the loop's step moves past the last row summed
      }
      if (whole) whole->Finish();
      part.total += total;
      part.aperture += aperture_sum;
      part.sample_total += sample_total;
      part.sample_pixels += sample_pixels;
    });
  });

  int peak_level = -32768, valley_level = 32767;
  FindExtremes(frame, aperture, begin, end, shift, peak, valley, peak_level, valley_level);
  const std::int64_t total = MergeParts(slots, n_cols, sample, peak_level, valley_level);
  sampled_ = sample;
  frame_total_ = need_total ? total : *request.frame_total;
  StartLevels(peak_level, valley_level);
  if (count && valley_level <= peak_level) {
    if (slots > 1) FoldCounts(slots, valley_level, peak_level + 1);
    counted_from_ = valley_level;
  }
  return static_cast<double>(*frame_total_);
}

}  // namespace morvane
