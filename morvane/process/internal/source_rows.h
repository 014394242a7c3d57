// A driver buffer's rows in a pass's row order, for the pixel processor's
// kernels (pixel_rows.cpp, rule_rows.cpp): a row the buffer lacks reads as
// zeros, and the rows are worked in the order that reads the buffer forward.
//
//   ForEachRow(buffer, pass.order, pass.rows, [&](int y, const Source* in) { ... });
#pragma once

#include <cstdint>

#include "morvane/process/pixel_rows.h"

namespace morvane::process::internal {

alignas(64) inline constexpr std::uint8_t kZeroBytes[kMaxCols] = {};
alignas(64) inline constexpr std::uint16_t kZeroWords[kMaxCols] = {};

inline const std::uint8_t* Zeros(const std::uint8_t*) { return kZeroBytes; }
inline const std::uint16_t* Zeros(const std::uint16_t*) { return kZeroWords; }

// Calls row(y, source row) for destination rows 0..rows-1, last row first
// where the order reads the buffer bottom-up: so a progressive buffer, and
// each field of an interlaced one, is read forward, a stream the processor's
// own prefetching follows (measured: faster than reading backward with rows
// asked for ahead), and the frame's top rows, where its readers start, are
// the last written.
template <class Source, class RowFn>
void ForEachRow(const CaptureBuffer<Source>& buffer, const RowOrder& order, int rows, RowFn&& row) {
  const Source* zeros = Zeros(static_cast<const Source*>(nullptr));
  auto one = [&](int y) {
    const Source* in = buffer.Row(order.SourceRow(y));
    row(y, in ? in : zeros);
  };
  if (order.step < 0) {
    for (int y = rows - 1; y >= 0; --y) one(y);
  } else {
    for (int y = 0; y < rows; ++y) one(y);
  }
}

}  // namespace morvane::process::internal
