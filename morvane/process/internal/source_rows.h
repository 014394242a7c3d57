// A driver buffer's rows in a pass's row order, for the pixel processor's
// kernels (pixel_rows.cpp, rule_rows.cpp): a row the buffer lacks reads as
// zeros, and the rows ahead are asked for or the buffer is read forward.
//
//   ForEachRow(buffer, pass.order, pass.rows, pass.cols, [&](int y, const Source* in) { ... });
//   ForEachRow<Walk::kForward>(buffer, pass.order, pass.rows, pass.cols, [&](int y, const Source* in) { ... });
#pragma once

#include <cstddef>
#include <cstdint>

#include "morvane/process/pixel_rows.h"

namespace morvane::process::internal {

alignas(64) inline constexpr std::uint8_t kZeroBytes[kMaxCols] = {};
alignas(64) inline constexpr std::uint16_t kZeroWords[kMaxCols] = {};

inline const std::uint8_t* Zeros(const std::uint8_t*) { return kZeroBytes; }
inline const std::uint16_t* Zeros(const std::uint16_t*) { return kZeroWords; }

// Source rows are read bottom-up or in two fields, an order the processor's
// own prefetching does not follow past a row.
inline constexpr int kPrefetchRows = 2;

template <class Source>
void PrefetchRow(const Source* row, int n) {
  if (!row) return;
  const auto* bytes = reinterpret_cast<const char*>(row);
  const std::size_t size = static_cast<std::size_t>(n) * sizeof(Source);
  for (std::size_t i = 0; i < size; i += 64) __builtin_prefetch(bytes + i);
}

// How a kernel walks the rows. kAhead: destination rows in order, asking for
// the one kPrefetchRows on while one is worked. kForward: in the order that
// reads the buffer forward (last row first where it is read bottom-up), so
// that a progressive buffer and each field of an interlaced one is a stream
// the processor's own prefetching follows, and the frame's top rows, where
// its readers start, are the last written; nothing asked for. For a kernel
// as fast as the display rule's rows (measured: the 640 x 480 road's pass a
// tenth faster; the slower kernels were slower walked so).
enum class Walk { kAhead, kForward };

// Calls row(y, source row) for destination rows 0..rows-1, prefetching
// `cols` values of each (Walk::kAhead).
template <Walk kWalk = Walk::kAhead, class Source, class RowFn>
void ForEachRow(const CaptureBuffer<Source>& buffer, const RowOrder& order, int rows, int cols, RowFn&& row) {
  const Source* zeros = Zeros(static_cast<const Source*>(nullptr));
  auto one = [&](int y) {
    const Source* in = buffer.Row(order.SourceRow(y));
    row(y, in ? in : zeros);
  };
  if constexpr (kWalk == Walk::kForward) {
    if (order.step < 0) {
      for (int y = rows - 1; y >= 0; --y) one(y);
    } else {
      for (int y = 0; y < rows; ++y) one(y);
    }
  } else {
    for (int y = 0; y < rows; ++y) {
      PrefetchRow(buffer.Row(order.SourceRow(y + kPrefetchRows)), cols);
      one(y);
    }
  }
}

}  // namespace morvane::process::internal
