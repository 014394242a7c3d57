// The level table's count of every level of whole spans, where levels are the
// pixels themselves: the pixels at the dark field's levels tallied in vectors
// (dark_levels.h) while most pixels of the rows so far lie there, the rest and
// the rows past them one by one. The count of a band of levels down to the
// valley (level_table.cpp) and the frame-sums pass that counts as it reads
// (frame_sums.cpp) share it.
#pragma once

#include <cstdint>

#include "morvane/measure/internal/dark_levels.h"

namespace morvane::internal {

class WholeCount {
 public:
  // `counts` at [level] for every level; the dark levels are `first` and the
  // next ones `step` apart, and `first` lies at or below every pixel counted
  // until a Lower.
  WholeCount(std::uint32_t* counts, int first, int step, int pairs) : all_{counts} {
    dark_.first = static_cast<std::int16_t>(first);
    dark_.step = static_cast<std::int16_t>(step);
    dark_.pairs = pairs;
  }

  // Before a span with a pixel below the first dark level: the tallies so far
  // go into the table and the dark levels start from `first`.
  void Lower(int first) {
    if (first >= dark_.first) return;
    Finish();
    dark_ = DarkLevels{static_cast<std::int16_t>(first), dark_.step, dark_.pairs};
  }

  // Counts row[first..last] (nothing when first > last).
  void Span(const std::int16_t* row, int first, int last) {
    if (first > last) return;
    if (!tally_) {
      // Past the dark levels mostly the beam's pixels, whose neighbours
      // seldom share a level: one table.
      for (int x = first; x <= last; ++x) ++all_.counts[row[x]];
      return;
    }
#if defined(__x86_64__)
    others_ += CountSpanDarkAvx2(row, first, last, dark_, all_);
#endif
    pixels_ += last - first + 1;
    tally_ = 2 * others_ <= pixels_;
    if (!sized_ && pixels_ >= kSizingPixels) Size();
  }

  // Hands the dark levels' tallies to the table.
  void Finish() {
    dark_.AddTo(all_);
    dark_ = DarkLevels{dark_.first, dark_.step, dark_.pairs};
  }

  // Whether the next span goes through the dark levels' tally.
  bool tallies() const { return tally_; }

 private:
  // After this many pixels the pairs tallied are cut to those that hold
  // nearly all the dark pixels so far: each pair costs as much as a fifth of
  // the rest of the tally, and a camera's dark field mostly takes a few levels.
  static constexpr long kSizingPixels = 8192;
  static constexpr long kRarePixels = 512;

  void Size() {
    sized_ = true;
    std::uint64_t past[kDarkLevels + 1] = {};  // pixels at dark level k and above
    for (int j = kDarkPairs - 1; j >= 0; --j) {
      const DarkLevels::PairCount n = dark_.Count(j);
      past[2 * j + 1] = past[2 * j + 2] + n.odd;
      past[2 * j] = past[2 * j + 1] + n.even;
    }
    int pairs = 1;
    while (pairs < dark_.pairs && past[2 * pairs] * kRarePixels > static_cast<std::uint64_t>(pixels_)) ++pairs;
    // The tallies of the pairs left out are handed over with the others.
    dark_.pairs = pairs;
  }

  DarkLevels dark_;
  AllLevels all_;
  bool sized_ = false;
  bool tally_ = true;
  long pixels_ = 0, others_ = 0;
};

}  // namespace morvane::internal
