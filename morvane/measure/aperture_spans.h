// Row spans of an aperture: which pixels of a frame the measurement looks at.
//
// A span list holds one {row, first column, last column} triplet per row, rows
// increasing by one from the first, ended by a triplet whose row is kEndRow.
// Every row between the first and the last has its entry, so the span of row y
// is entry y - first row; a row of a thin shape that holds no pixel centre is an
// empty span (first > last), which every consumer skips.
#pragma once

#include <array>
#include <cstdint>

#include "morvane/measure/frame_view.h"

namespace morvane {

struct Span {
  std::int16_t row;
  std::int16_t first;  // first column inside
  std::int16_t last;   // last column inside; below first for an empty row

  bool Empty() const { return first > last; }
};
static_assert(sizeof(Span) == 6);

inline constexpr std::int16_t kEndRow = 32767;
inline constexpr Span kEndSpan{kEndRow, 32767, -32767};

// One entry per frame row and the end marker.
inline constexpr int kMaxSpans = kMaxFrameRows + 1;
using SpanTable = std::array<Span, kMaxSpans>;

// The rows of a span list, read up to its end marker.
class SpanView {
 public:
  explicit SpanView(const Span* spans);
  // The same for a list in a table of `room` spans, every one of which may be
  // read (a SpanTable has kMaxSpans): the end is looked for a block at a time.
  SpanView(const Span* spans, int room);

  bool empty() const { return count_ == 0; }
  int count() const { return count_; }
  int first_row() const { return first_; }
  int last_row() const { return first_ + count_ - 1; }
  const Span* begin() const { return spans_; }
  const Span* end() const { return spans_ + count_; }

  // The span of row y, or null when y is outside the aperture rows.
  const Span* RowSpan(int y) const {
    if (y < first_ || y > last_row()) return nullptr;
    return &spans_[y - first_];
  }
  bool Contains(int x, int y) const {
    const Span* s = RowSpan(y);
    return s != nullptr && x >= s->first && x <= s->last;
  }

 private:
  const Span* spans_;
  int first_ = 0;
  int count_ = 0;
};

}  // namespace morvane
