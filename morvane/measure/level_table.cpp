// The level table of a frame: pixel counts per level, taken from the peak
// level down only as far as a stage asks.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <type_traits>

#include "morvane/lib/vector_dispatch.h"
#include "morvane/measure/frame_sums.h"
#include "morvane/measure/internal/band_span.h"
#include "morvane/measure/internal/clip_span.h"
#include "morvane/measure/internal/dark_levels.h"
#include "morvane/measure/internal/frame_passes.h"
#include "morvane/lib/vector_level.h"
#include "morvane/measure/internal/whole_count.h"

namespace morvane {
namespace {

// Levels are walked in blocks of this many when the clip level is searched.
constexpr int kWalkBlock = 64;
// The dark levels tallied in vectors leave at most one sampled pixel in this
// many to be counted one by one.
constexpr std::int64_t kRareDarkPixels = 512;
// Pixels are checked in groups of this many before any is counted.
constexpr int kCountGroup = 32;
// The parts of a threaded count are added up in bands of at least this many
// levels.
constexpr int kMergeLevels = 2048;

// Counts the pixels of the span whose level lies in low..top into ways[0], a
// table indexed by level. Most pixels of a frame usually lie outside: a group
// of them is checked at once and passed over when none is inside; a group
// with some inside adds 0 or 1 for each of its pixels, without a branch that
// the noise of the pixels would make unpredictable.
// With kAll every pixel of the span lies in the band (the dark background
// too, where neighbours mostly share a level): each is counted without a
// check, into the kCountWays tables in turn, folded afterwards over the band.
// A band without the background has few neighbours of one level, and folding
// the extra tables over its many levels would cost more than they save.
// Without kAll, also returns the sum of the levels above the band (exact in
// 32 bits over one row).
template <bool kAll, class Level>
std::int32_t CountSpan(const std::int16_t* __restrict row, int first, int last, Level level, std::int16_t low,
                       std::int16_t top, std::uint32_t* const* ways) {
  static_assert(kCountGroup % kCountWays == 0 && kCountWays == 4);
  int x = first;
  if constexpr (kAll) {
    for (; x + kCountWays <= last + 1; x += kCountWays) {
#pragma GCC unroll 4
      for (int w = 0; w < kCountWays; ++w) ++ways[w][level(row[x + w])];
    }
    for (; x <= last; ++x) ++ways[0][level(row[x])];
    return 0;
  }
  std::int32_t above = 0;
  for (; x + kCountGroup <= last + 1; x += kCountGroup) {
    std::uint32_t inside = 0;
    for (int i = 0; i < kCountGroup; ++i) {
      const std::int16_t v = level(row[x + i]);
      inside |= static_cast<std::uint32_t>((v >= low) & (v <= top)) << i;
      above += v > top ? v : 0;
    }
    // Only the pixels inside, one loop step each: a branch per pixel on
    // whether it lies in the band would follow the noise at a beam's edge.
    for (; inside != 0; inside &= inside - 1) ++ways[0][level(row[x + std::countr_zero(inside)])];
  }
  for (; x <= last; ++x) {
    const int v = level(row[x]);
    ways[0][v] += (v >= low) & (v <= top);
    above += v > top ? v : 0;
  }
  return above;
}

// The energy of levels low..high (at most kWalkBlock of them, from 1 up):
// the pixels and their levels above `low` summed in 32 bits, which hold them
// exactly (a table counts at most a whole frame's pixels), then one product.
static_assert(std::uint64_t{kMaxFrameRows} * kMaxFrameCols * (kWalkBlock - 1) <= UINT32_MAX);
inline std::int64_t BlockEnergy(const std::uint32_t* counts, int low, int high) {
  std::uint32_t n = 0, above_low = 0;
  for (int u = low; u <= high; ++u) {
    n += counts[u];
    above_low += static_cast<std::uint32_t>(u - low) * counts[u];
  }
  return std::int64_t{low} * n + above_low;
}

}  // namespace

void FrameSums::ForgetLevels() {
  if (counted_from_ < counted_to_) {
    std::fill(counts_.get() + counted_from_ + kLevelOffset, counts_.get() + counted_to_ + kLevelOffset, 0u);
  }
  if (sampled_ && valley_level_ <= peak_level_) {
    std::fill(sample_.get() + SampleBin(valley_level_), sample_.get() + SampleBin(peak_level_) + 1, 0);
  }
  sampled_ = false;
  count_moments_level_.reset();
  n_located_ = 0;
}

void FrameSums::StartLevels(int peak_level, int valley_level) {
  peak_level_ = peak_level;
  valley_level_ = valley_level;
  counted_from_ = peak_level + 1;
  counted_to_ = peak_level + 1;
  extensions_ = 0;
  count_moments_level_.reset();
}

void FrameSums::CountLevelsFrom(const FrameView& frame, int level) {
  level = std::max(level, valley_level_);
  if (level == valley_level_ && counted_from_ > level && counted_from_ < counted_to_) {
    // Down to the valley: every aperture pixel counts, and counting them all
    // again needs no check of their level.
    std::fill(counts_.get() + counted_from_ + kLevelOffset, counts_.get() + counted_to_ + kLevelOffset, 0u);
    counted_from_ = counted_to_ = peak_level_ + 1;
  }
  if (counted_to_ <= peak_level_) {
    // The levels above a band counted for the clip level.
    CountBand(frame, counted_to_, peak_level_ + 1);
    counted_to_ = peak_level_ + 1;
  }
  if (level >= counted_from_) return;
  CountBand(frame, level, counted_from_);
  counted_from_ = level;
}

int FrameSums::DarkStep(const FrameView& frame) { return 1 << std::clamp(frame.pixel_bits_fraction, 0, 8); }

bool FrameSums::CountsDark(const FrameView& frame, int low) const {
#if defined(__x86_64__)
  const int top = valley_level_ + (internal::kDarkLevels - 1) * DarkStep(frame);
  return shift_ == 0 && CurrentVectorLevel() >= VectorLevel::kAvx2 && top <= peak_level_ && low <= top;
#else
  static_cast<void>(frame);
  static_cast<void>(low);
  return false;
#endif
}

std::int64_t FrameSums::CountBand(const FrameView& frame, int low, int high) {
  assert(low >= -32768 && high <= 32768 && low < high);
  const SpanView aperture(yxx, kMaxSpans);
  if (aperture.empty()) return 0;
  const int n_rows = std::min(frame.n_rows, kMaxFrameRows);
  const internal::ColumnRange columns = internal::ColumnsReaching(*this, low, std::min(frame.n_cols, kMaxFrameCols));
  const int first_row = std::clamp(aperture.first_row(), 0, n_rows);
  const internal::RowRange rows =
      internal::RowsReaching(*this, low, first_row, std::clamp(aperture.last_row() + 1, first_row, n_rows));
  const int begin = rows.begin, end = rows.end;
  if (begin >= end) return 0;
  const int slots = internal::PassSlots(*this, frame, begin, end);
  for (int slot = 0; slot < slots; ++slot) {
    scratch_->parts[slot].above = 0;
    scratch_->parts[slot].used_ways = false;
  }
  const auto low16 = static_cast<std::int16_t>(low), top16 = static_cast<std::int16_t>(high - 1);
  // A band up to the peak level: a saturated beam puts many pixels there.
  const bool tally_top = high - 1 == peak_level_;
  // Every aperture pixel lies between the valley and the peak level.
  const bool all = low <= valley_level_ && high > peak_level_;
  // The dark levels from the valley a count apart (levels are pixels at shift
  // 0), when the frame reaches them all and the band holds some of them: a
  // band of the dark field's levels takes most pixels of every row.
  const int step = DarkStep(frame);
  const bool dark = CountsDark(frame, low);
  bool vectors = false;
#if defined(__x86_64__)
  vectors = CurrentVectorLevel() >= VectorLevel::kAvx2;
#endif
  const int pairs = dark ? DarkPairs(step) : internal::kDarkPairs;
  // The levels asked for are located over every aperture pixel: a band
  // from the valley, whose rows and columns are all the aperture's.
  const int locating = vectors && shift_ == 0 && !(dark && all) && low <= valley_level_ ? n_to_locate_ : 0;
  for (int slot = 0; slot < slots; ++slot) {
    for (ClipSums& at : scratch_->parts[slot].located) at = ClipSums{};
  }
  internal::WithLevels(shift_, [&](auto level) {
    internal::RunChunks(*this, slots, begin, end, FromEnd(frame), [&](int slot, int from, int to) {
      Scratch::Part& part = scratch_->parts[slot];
      std::uint32_t* ways[kCountWays];
      ways[0] = (slot == 0 ? counts_.get() : part.counts.get()) + kLevelOffset;
      for (int w = 1; w < kCountWays; ++w) ways[w] = part.ways[w - 1].get() + kLevelOffset;
      if (dark && all) {
        internal::WholeCount whole(ways[0], valley_level_, step, pairs);
        for (int y = from; y < to; ++y) {
          if (RowHigh[y] < low) continue;
          const internal::RowSpan span = internal::SpanOf(aperture, y, columns);
          // The frame's rows lie a page apart, where the hardware's own
          // fetching starts afresh: the next row is asked for now.
          if (whole.tallies() && y + 1 < end) {
            internal::PrefetchRowStart(frame.Row(y + 1) + span.first);
          }
          whole.Span(frame.Row(y), span.first, span.last);
        }
        whole.Finish();
        return;
      }
      std::int64_t above = 0;
      ClipSums* const located = part.located;
      internal::DarkLevels dark_levels{static_cast<std::int16_t>(valley_level_), static_cast<std::int16_t>(step)};
      dark_levels.pairs = pairs;
      internal::BandLevels band_levels{ways[0], low, high - 1};
      internal::PackedLevels packed{ways[0]};
      // Compared while most pixels are at the dark levels.
      bool compare = dark;
      long pixels = 0, others = 0;
      for (int y = from; y < to; ++y) {
        if (RowHigh[y] < low) continue;  // nothing of the band in this row
        const internal::RowSpan span = internal::SpanOf(aperture, y, columns);
        if (compare) {
          // The frame's rows lie a page apart, where the hardware's own
          // fetching starts afresh: the next row is asked for now.
          if (y + 1 < end) internal::PrefetchRowStart(frame.Row(y + 1) + span.first);
#if defined(__x86_64__)
          const std::int16_t* const row = frame.Row(y);
          others += internal::CountSpanDarkAvx2(row, span.first, span.last, dark_levels, band_levels);
#endif
          pixels += std::max(0, span.last - span.first + 1);
          compare = 2 * others <= pixels;
        } else if (all) {
          CountSpan<true>(frame.Row(y), span.first, span.last, level, low16, top16, ways);
          part.used_ways = true;
        } else if (vectors && std::is_same_v<decltype(level), internal::SameLevel>) {
#if defined(__x86_64__)
          const std::int16_t* const row = frame.Row(y);
          above += internal::CountBandSpanAvx2(row, span.first, span.last, low16, top16, packed, tally_top);
#endif
        } else {
          above += CountSpan<false>(frame.Row(y), span.first, span.last, level, low16, top16, ways);
        }
#if defined(__x86_64__)
        for (int i = 0; i < locating; ++i) {
          const internal::LevelAt at =
              internal::LevelAtAvx2(frame.Row(y), span.first, span.last, static_cast<std::int16_t>(to_locate_[i]));
          located[i].n += at.n;
          located[i].sx += at.x;
          located[i].sy += at.n * y;
        }
#endif
      }
      packed.Count();
      if (dark) {
        dark_levels.AddTo(band_levels);
        above += band_levels.above;
      }
      part.above += above;
    });
  });
  std::int64_t above = 0;
  for (int slot = 0; slot < slots; ++slot) above += scratch_->parts[slot].above;
  for (int i = 0; i < locating; ++i) {
    located_[i] = Located{to_locate_[i], ClipSums{}};
    for (int slot = 0; slot < slots; ++slot) located_[i].at += scratch_->parts[slot].located[i];
  }
  if (locating > 0) n_located_ = locating;
  // The other ways (where a count used them) and the other threads' tables
  // are added in over the band, shared among the workers by bands of levels
  // (each level's sum is the same whichever thread makes it).
  if (slots == 1 && !scratch_->parts[0].used_ways) return above;
  FoldCounts(slots, low, high);
  return above;
}

void FrameSums::FoldCounts(int slots, int low, int high) {
  const auto fold = [&](int first, int last) {
    DispatchVector([&] {
      std::uint32_t* __restrict const counts = counts_.get() + kLevelOffset;
      for (int slot = 0; slot < slots; ++slot) {
        Scratch::Part& part = scratch_->parts[slot];
        for (int w = slot == 0 ? 1 : 0; w < (part.used_ways ? kCountWays : 1); ++w) {
          std::uint32_t* __restrict const way = (w == 0 ? part.counts : part.ways[w - 1]).get() + kLevelOffset;
          for (int v = low + first; v < low + last; ++v) {
            counts[v] += way[v];
            way[v] = 0;
          }
        }
      }
    });
  };
  if (slots == 1) {
    fold(0, high - low);
  } else {
    workers->Run(
        high - low, [&](int, int first, int last) { fold(first, last); }, kMergeLevels);
  }
}

int FrameSums::DarkPairs(int step) const {
  if (!sampled_ || sample_pixels_ <= 0) return internal::kDarkPairs;
  for (int pairs = 1; pairs < internal::kDarkPairs; ++pairs) {
    // The sampled pixels at the dark levels past the pairs: a bin's energy
    // over its level (more when the bin holds other levels too).
    std::int64_t past = 0;
    bool known = true;
    for (int k = 2 * pairs; k < internal::kDarkLevels && known; ++k) {
      const int level = valley_level_ + k * step;
      known = level > 0;
      if (known) past += sample_[SampleBin(level)] / level;
    }
    if (known && past * kRareDarkPixels <= sample_pixels_) return pairs;
  }
  return internal::kDarkPairs;
}

int FrameSums::SampleLevelFor(double fraction) const {
  if (!sampled_ || sample_total_ <= 0 || !(fraction < 1.0)) return valley_level_;
  // From the top bin down, to the bin that brings the sampled energy to the
  // fraction; its lowest level.
  const double need = fraction * static_cast<double>(sample_total_);
  std::int64_t taken = 0;
  for (int bin = SampleBin(peak_level_); bin >= SampleBin(std::max(valley_level_, 1)); --bin) {
    taken += sample_[bin];
    if (static_cast<double>(taken) >= need) return std::max(SampleBinLow(bin), valley_level_);
  }
  return valley_level_;
}

int FrameSums::NextCountStart(double fraction) const {
  const int floor = std::max(valley_level_, 0);
  switch (extensions_) {
    case 0: {
      // A quarter of the way from the sample's clip level towards the lowest
      // level, so that a sample a little off still starts low enough.
      const int estimate = SampleLevelFor(fraction);
      return estimate > floor ? estimate - (estimate - floor) / 4 : valley_level_;
    }
    case 1:
      // Half the level counted from.
      return counted_from_ > 2 * floor ? counted_from_ / 2 : valley_level_;
    default:
      return valley_level_;
  }
}

int FrameSums::WalkUp(int from, std::int64_t energy, double target) const {
  // The energy from v up only shrinks as v rises: the clip is the last level
  // before it falls below the target. Blocks of levels are passed whole
  // while the energy past them still holds it.
  const std::uint32_t* const counts = counts_.get() + kLevelOffset;
  return DispatchVector([&] {
    int v = from;
    while (v + kWalkBlock <= peak_level_) {
      const std::int64_t block = BlockEnergy(counts, v, v + kWalkBlock - 1);
      if (static_cast<double>(energy - block) < target) break;
      energy -= block;
      v += kWalkBlock;
    }
    for (; v < peak_level_; ++v) {
      const std::int64_t past = energy - std::int64_t{v} * counts[v];
      if (static_cast<double>(past) < target) break;
      energy = past;
    }
    return v;
  });
}

int FrameSums::ClipForEnergy(const FrameView& frame, int peak_level, int valley_level, double target) {
  // The loop takes no level at all.
  if (!(0.0 < target) || peak_level < valley_level) return peak_level + 1;
  // No pixel lies above the pass's peak level or below its valley level, and
  // levels of 0 and below add no energy: a walk that gets past them without
  // reaching the target ends at the valley level.
  std::int64_t taken = 0;
  int v = std::min(peak_level, peak_level_);
  const int bottom = std::max({valley_level, valley_level_, 1});
  while (v >= bottom) {
    if (v < counted_from_) {
      // Count further down: from a little below where the sample says the
      // target lies, then from half as high, then everything.
      const double fraction = aperture_total_ > 0 ? target / static_cast<double>(aperture_total_) : 1.0;
      const int start = NextCountStart(fraction);
      const bool first = extensions_ == 0 && counted_from_ == counted_to_ && v == peak_level_;
      ++extensions_;
      if (first && sampled_ && start > valley_level_) {
        // Only a band around the sample's clip level, with the energy of the
        // levels above it: when that falls short of the target, the walk
        // goes on from the band's top as if it had come down from the peak
        // (the energy taken is the same integer).
        const int estimate = SampleLevelFor(fraction);
        // Above it a 32nd of the way to the peak, or an eighth of the level
        // and a few counts when that is less: a band up to a bright beam's
        // peak would take the many pixels of its flanks one by one.
        const int margin = std::min((peak_level_ - estimate) / 32, estimate / 8 + 4 * DarkStep(frame));
        const int top = estimate + margin + 1;
        if (start < top && bottom < top && top <= peak_level_) {
          // A band that reaches into the dark levels is counted from the
          // valley: the dark count reads every pixel all the same, and with
          // every level below the clip counted the clipped sums may come
          // without a pass (SumFrom).
          const int from = CountsDark(frame, start) ? valley_level_ : start;
          // A band from the valley reads every aperture pixel: it also
          // locates those of the first levels other than 0 a count apart,
          // below the sample's clip level, which the clipped sums then need
          // not read again.
          n_to_locate_ = 0;
          for (int v = valley_level_; from == valley_level_ && v < estimate && n_to_locate_ < kLocatedLevels;
               v += DarkStep(frame)) {
            if (v != 0) to_locate_[n_to_locate_++] = v;
          }
          const std::int64_t above = CountBand(frame, from, top);
          n_to_locate_ = 0;
          counted_from_ = from;
          counted_to_ = top;
          if (static_cast<double>(above) < target) {
            taken = above;
            v = top - 1;
          } else if (peak_level >= peak_level_) {
            // The clip level lies above the band: count up from its top, a
            // quarter of the way to the peak level first (the levels of a
            // bright beam's core, which the count would have to clear
            // again, are many), the rest only when the clip lies above that
            // too.
            const int upto = top + std::max(1, (peak_level_ + 1 - top) / 4);
            counted_to_ = upto;
            if (!(static_cast<double>(CountBand(frame, top, upto)) < target) && upto <= peak_level_) {
              CountBand(frame, upto, peak_level_ + 1);
              counted_to_ = peak_level_ + 1;
            }
            // The energy from the band's top up is known: the walk goes up
            // from there rather than down from the peak, over the levels
            // between the band and the clip only.
            return WalkUp(top, above, target);
          } else {
            CountBand(frame, top, peak_level_ + 1);
            counted_to_ = peak_level_ + 1;
          }
          continue;
        }
      }
      const int level = std::max(std::min(start, v), valley_level_);
      if (counted_from_ < counted_to_ && level < counted_from_) {
        // Only down: the energy above the levels counted is in what the walk
        // has taken, and the levels of a bright beam's core need no count.
        CountBand(frame, level, counted_from_);
        counted_from_ = level;
      } else {
        CountLevelsFrom(frame, level);
      }
    }
    // The counted levels from v down, in blocks: a block that cannot reach
    // the target is taken whole (its levels are positive, so the energy
    // taken only grows within it).
    const int low = std::max(bottom, counted_from_);
    const std::uint32_t* const counts = counts_.get() + kLevelOffset;
    const int reached = DispatchVector([&] {
      while (v >= low) {
        const int block_low = std::max(low, v - kWalkBlock + 1);
        const std::int64_t block = BlockEnergy(counts, block_low, v);
        if (static_cast<double>(taken + block) < target) {
          taken += block;
          v = block_low - 1;
          continue;
        }
        for (; v >= block_low; --v) {
          taken += std::int64_t{v} * counts[v];
          if (!(static_cast<double>(taken) < target)) return v;
        }
      }
      return kNoLevel;
    });
    if (reached != kNoLevel) return reached;
  }
  return valley_level;
}

}  // namespace morvane
