// The plain pass's and live video's rows where the display table is the frame
// store's rule (display_ramp.h): camera values scaled to stored values and
// their bitmap bytes computed from the same vector registers. One kernel per
// vector level, called once per row and never inlined, so that the pixel
// processor's kernels (pixel_rows.cpp) do not each carry the rule's vector
// code at every level.
//
//   ScaleAndRenderRow(rule, 7 - scale, in, source_shift, n, row, bits_row);
#pragma once

#include <cstdint>

#include "morvane/frame_store/display_ramp.h"

namespace morvane::process {

// For x < n: s = in[x] << source_shift as a 16-bit value, into out[x] unless
// `out` is null, and rule.Entry(s >> display_shift) into bits[x].
// `streamed`: the writes go past the caches where a row's alignment allows,
// for rows that would leave the caches before anyone reads them.
template <class Source>
void ScaleAndRenderRow(const DisplayRamp& rule, int display_shift, const Source* in, int source_shift, int n,
                       std::int16_t* out, std::uint8_t* bits, bool streamed = false);

}  // namespace morvane::process
