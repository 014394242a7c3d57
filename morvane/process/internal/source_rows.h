// A driver buffer's rows in a pass's row order, for the pixel processor's
// kernels (pixel_rows.cpp, rule_rows.cpp): a row the buffer lacks reads as
// zeros, and each row asks for the one kPrefetchRows on while it is worked.
//
//   ForEachRow(buffer, pass.order, pass.rows, pass.cols, [&](int y, const Source* in) { ... });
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

// Calls row(y, source row) for destination rows 0..rows-1, prefetching
// `cols` values of each.
template <class Source, class RowFn>
void ForEachRow(const CaptureBuffer<Source>& buffer, const RowOrder& order, int rows, int cols, RowFn&& row) {
  const Source* zeros = Zeros(static_cast<const Source*>(nullptr));
  for (int y = 0; y < rows; ++y) {
    const Source* in = buffer.Row(order.SourceRow(y));
    PrefetchRow(buffer.Row(order.SourceRow(y + kPrefetchRows)), cols);
    row(y, in ? in : zeros);
  }
}

}  // namespace morvane::process::internal
