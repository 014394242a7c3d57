// Sums of the aperture pixels at or above a level, from the rows whose highest
// level reaches it.
#include <algorithm>

#include "morvane/measure/frame_sums.h"

#include <type_traits>

#include "morvane/lib/vector_level.h"
#include "morvane/measure/internal/clip_span.h"
#include "morvane/measure/internal/frame_passes.h"

namespace morvane {
namespace {

using internal::kMomentBlock;

// One row's share of the sums, with x counted from the frame's first column. Without kMoments, x
// and xx stay 0.
struct SpanClipSums {
  std::int32_t n;
  std::int64_t e, ex;  // levels, levels times x
  std::int64_t x, xx;  // x and x squared of the pixels, with kMoments
};

// Over blocks of kMomentBlock columns about the block's first column, exact in
// 32 bits (internal/frame_passes.h); folded into 64 bits once per block.
static_assert(std::int64_t{kMomentBlock} * (kMomentBlock - 1) * (kMomentBlock - 1) <= INT32_MAX);

// Each block is summed with columns counted from its own start, then moved to frame columns by
// expanding (b + xl) and its square. With b = 64 and one pixel at xl = 3, xx gains 9 + 2 * 64 * 3
// + 64 * 64 = 4489, which is 67 squared. A span with first above last gives all zeros.
template <bool kMoments, class Level>
SpanClipSums SumSpanFrom(const std::int16_t* __restrict row, int first, int last, Level level_of, std::int16_t level) {
  SpanClipSums s{0, 0, 0, 0, 0};
  for (int block = first; block <= last; block += kMomentBlock) {
    const int end = std::min(last + 1, block + kMomentBlock);
    std::int32_t n = 0, e = 0, ex = 0, x1 = 0, x2 = 0;
    for (int x = block; x < end; ++x) {
      const std::int16_t v = level_of(row[x]);
      const bool in = v >= level;
      const auto xl = static_cast<std::int16_t>(x - block);
      n += in;
      // Pixels below the level add 0 instead of being skipped, which leaves the loop body the same
      // for every pixel.
      e += in ? v : 0;
      ex += in ? xl * v : 0;
      if constexpr (kMoments) {
        x1 += in ? xl : 0;
        x2 += in ? xl * xl : 0;
      }
    }
    // Held in 64 bits so that the products below widen before they are multiplied; b * e or b * b
    // * n could pass 32 bits.
    const std::int64_t b = block;
    s.n += n;
    s.e += e;
    s.ex += ex + b * e;
    if constexpr (kMoments) {
      s.x += x1 + b * n;
      s.xx += x2 + 2 * b * x1 + b * b * n;
    }
  }
  return s;
}

}  // namespace

// Tries the cheapest route first: nothing to sum, then the tables of an earlier count, then a read
// of the pixels in rows and columns that can reach the level. With `moments` it also fills the
// per-row table that count_moments() hands out.
ClipSums FrameSums::SumFrom(const FrameView& frame, int level, bool moments) {
  // The same pixels as from the lowest level any of them has.
  level = std::max(level, valley_level_);
  RowCountMoments& rows = *count_moments_;
  const SpanView aperture(yxx, kMaxSpans);
  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  const int begin = aperture.empty() ? 0 : std::clamp(aperture.first_row(), 0, n_rows);
  const int end = aperture.empty() ? 0 : std::clamp(aperture.last_row() + 1, begin, n_rows);
  // Cleared before the early return and before rows are skipped: a row that has no pixel at the
  // level is not written later, so its zeros must come from here. Rows outside begin to end are
  // left as they were.
  if (moments) {
    std::fill(rows.n + begin, rows.n + end, 0);
    std::fill(rows.x + begin, rows.x + end, 0);
    std::fill(rows.xx + begin, rows.xx + end, 0);
    count_moments_level_ = level;
  }
  // No pixel lies above the peak level.
  if (level > peak_level_ || begin >= end) return ClipSums{};
  // The tables hold no count per row at a given level, so moments need the pixels.
  if (!moments) {
    if (const std::optional<ClipSums> sums = SumFromTables(frame, level)) return *sums;
  }

  const auto level16 = static_cast<std::int16_t>(level);
  internal::ColumnRange columns;
  internal::RowRange reaching;
  DispatchVector([&] {
    columns = internal::ColumnsReaching(*this, level, n_cols);
    reaching = internal::RowsReaching(*this, level, begin, end);
  });
  const int slots = internal::PassSlots(*this, frame, reaching.begin, reaching.end);
  // Chunks add to their slot rather than assign to it, and SumFromTables uses the same field, so
  // old values must go first.
  for (int slot = 0; slot < slots; ++slot) scratch_->parts[slot].clip = ClipSums{};
  // The builds of clip_span.h take the pixels themselves as levels.
  VectorLevel vectors = VectorLevel::kBaseline;
#if defined(__x86_64__)
  vectors = CurrentVectorLevel();
#endif
  const bool from_end = FromEnd(frame);
  internal::WithLevels(shift_, [&](auto level_of) {
    internal::RunChunks(*this, slots, reaching.begin, reaching.end, from_end, [&](int slot, int from, int to) {
      ClipSums sums;
      // The vector routine compares raw pixels with the level and gives no x or xx, hence both
      // conditions.
      if (!moments && vectors != VectorLevel::kBaseline && std::is_same_v<decltype(level_of), internal::SameLevel>) {
#if defined(__x86_64__)
        // Several rows to a call: only each row's sum of levels is needed
        // by itself.
        constexpr int kBatchRows = 32;
        internal::ClipRow batch[kBatchRows];
        int count = 0;
        const auto sum_batch = [&] {
          const internal::ClipRowSums s = internal::ClipRowsAvx2(batch, count, level16);
          sums += ClipSums{s.n, s.e, s.ex, s.ey};
          count = 0;
        };
        for (int y = from; y < to; ++y) {
          // A row whose highest level is below the threshold has nothing to add.
          if (RowHigh[y] < level) continue;
          const internal::RowSpan span = internal::SpanOf(aperture, y, columns);
          if (span.empty()) continue;
          batch[count++] = internal::ClipRow{frame.Row(y), span.first, span.last, y};
          if (count == kBatchRows) sum_batch();
        }
        // The rows left over from the last full batch: 70 qualifying rows go as 32, 32 and 6.
        if (count > 0) sum_batch();
#endif
      } else {
        for (int y = from; y < to; ++y) {
          if (RowHigh[y] < level) continue;
          const internal::RowSpan span = internal::SpanOf(aperture, y, columns);
          const std::int16_t* row = frame.Row(y);
          const SpanClipSums s = moments ? SumSpanFrom<true>(row, span.first, span.last, level_of, level16)
                                         : SumSpanFrom<false>(row, span.first, span.last, level_of, level16);
          sums.n += s.n;
          sums.e += s.e;
          sums.sx += s.ex;
          sums.sy += std::int64_t{y} * s.e;
          if (moments) {
            rows.n[y] = s.n;
            rows.x[y] = s.x;
            rows.xx[y] = s.xx;
          }
        }
      }
      scratch_->parts[slot].clip += sums;
    });
  });
  ClipSums total;
  for (int slot = 0; slot < slots; ++slot) total += scratch_->parts[slot].clip;
  return total;
}

// Takes the whole aperture's sums and subtracts the pixels below the level. For levels 0, 2, 2, 7,
// 9 and a threshold of 5, n = 5 - 3 and e = 20 - 4. Returns nullopt if the counts don't span
// valley to level or too many levels lie below. The aperture must not be empty, which SumFrom has
// checked.
std::optional<ClipSums> FrameSums::SumFromTables(const FrameView& frame, int level) {
  if (counted_from_ > valley_level_ || counted_to_ < level) return std::nullopt;
  // The pixels below the level: their count and levels from the table, and
  // the levels other than 0 that hold any (those add to the sums).
  const std::uint32_t* const counts = counts_.get() + kLevelOffset;
  std::int64_t below_n = 0, below_e = 0;
  int held[kLocatedLevels];
  int n_held = 0;
  for (int v = valley_level_; v < level; ++v) {
    if (counts[v] == 0) continue;
    below_n += counts[v];
    below_e += std::int64_t{v} * counts[v];
    if (v == 0) continue;
    // Also keeps `held` within its bounds.
    if (n_held == kLocatedLevels) return std::nullopt;
    held[n_held++] = v;
  }
  // Every aperture pixel: the pass's row and column sums.
  const SpanView aperture(yxx, kMaxSpans);
  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  const int begin = std::clamp(aperture.first_row(), 0, n_rows);
  const int end = std::clamp(aperture.last_row() + 1, begin, n_rows);
  ClipSums sums;
  for (int y = begin; y < end; ++y) {
    const internal::RowSpan span = internal::SpanOf(aperture, y, n_cols);
    if (!span.empty()) sums.n += span.last - span.first + 1;
    sums.sy += std::int64_t{y} * Rows[y];
  }
  for (int x = 0; x < n_cols; ++x) sums.sx += std::int64_t{x} * Columns[x];
  sums.n -= below_n;
  sums.e = aperture_total_ - below_e;
  if (n_held == 0) return sums;
  // Less the pixels at those levels: where the count located them,
  const auto located = [&](int v) -> const ClipSums* {
    for (int i = 0; i < n_located_; ++i) {
      if (located_[i].level == v) return &located_[i].at;
    }
    return nullptr;
  };
  // All or nothing: if one level is not located, the read below finds every held level, so nothing
  // may have been subtracted yet.
  if (std::all_of(held, held + n_held, [&](int v) { return located(v) != nullptr; })) {
    for (int i = 0; i < n_held; ++i) {
      // located_ holds plain sums of x and y, so they are weighted here: level 3 at columns 10 and
      // 12 takes off 3 * 22 = 66.
      sums.sx -= held[i] * located(held[i])->sx;
      sums.sy -= held[i] * located(held[i])->sy;
    }
    return sums;
  }
  // else found in one read of the rows that reach below the level.
  const int slots = internal::PassSlots(*this, frame, begin, end);
  for (int slot = 0; slot < slots; ++slot) scratch_->parts[slot].clip = ClipSums{};
  bool vectors = false;
#if defined(__x86_64__)
  vectors = CurrentVectorLevel() >= VectorLevel::kAvx2;
#endif
  internal::WithLevels(shift_, [&](auto level_of) {
    internal::RunChunks(*this, slots, begin, end, FromEnd(frame), [&](int slot, int first_row, int end_row) {
      ClipSums at;
      for (int y = first_row; y < end_row; ++y) {
        // Such a row has no pixel below the level.
        if (RowLow[y] >= level) continue;
        const internal::RowSpan span = internal::SpanOf(aperture, y, n_cols);
        const std::int16_t* row = frame.Row(y);
        for (int i = 0; i < n_held; ++i) {
          internal::LevelAt got;
          if (vectors && std::is_same_v<decltype(level_of), internal::SameLevel>) {
#if defined(__x86_64__)
            got = internal::LevelAtAvx2(row, span.first, span.last, static_cast<std::int16_t>(held[i]));
#endif
          } else {
            for (int x = span.first; x <= span.last; ++x) {
              if (level_of(row[x]) != held[i]) continue;
              ++got.n;
              got.x += x;
            }
          }
          // Weighted by level already, unlike located_, so the slots are subtracted as they are.
          at.sx += held[i] * got.x;
          at.sy += held[i] * got.n * y;
        }
      }
      scratch_->parts[slot].clip += at;
    });
  });
  for (int slot = 0; slot < slots; ++slot) {
    sums.sx -= scratch_->parts[slot].clip.sx;
    sums.sy -= scratch_->parts[slot].clip.sy;
  }
  return sums;
}

// Null unless the latest moments were summed from the same effective level. Levels under the
// valley count as the valley: with a valley of 10, sums made for 4 also answer a request for 7.
// The next SumFrom with moments overwrites the table.
const RowCountMoments* FrameSums::count_moments(int level) const {
  if (!count_moments_level_ || *count_moments_level_ != std::max(level, valley_level_)) return nullptr;
  return count_moments_.get();
}

}  // namespace morvane
