// The plain pass's and live video's rows where the display table is the frame
// store's rule (display_ramp.h): camera values scaled to stored values and
// their bitmap bytes computed from the same vector registers. One kernel per
// vector level, called once per pass and never inlined, so that the pixel
// processor's kernels (pixel_rows.cpp) do not each carry the rule's vector
// code at every level; the rule's numbers go into registers once per pass, not
// once per row (at 640 columns that set-up cost a fifth of the pass).
//
//   ScaleAndRenderRows(buffer, pass, frame_plane, bitmap);
#pragma once

#include <cstdint>

#include "morvane/process/pixel_rows.h"

namespace morvane::process {

// For destination row y, with s = in[x] << pass.source_shift as a 16-bit
// value of its source row (pass.order): s of the pass's columns into out's
// row y, and for y below bitmap.rows the bytes rule.Entry(s >> (7 -
// bitmap.scale)) of the first bitmap.cols of them into the bitmap's row y.
// The rows are the pass's; with `out` empty, those the bitmap has.
// `bitmap.rule` is set. `streamed`: the writes go past the caches where a
// row's alignment allows, for rows that would leave the caches before anyone
// reads them.
template <class Source>
void ScaleAndRenderRows(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                        const BitmapTarget& bitmap, bool streamed = false);

}  // namespace morvane::process
