// The quantitative results of a frame from its level table: aperture and frame
// totals, peak and valley, the clip level and the centroid.
//
// The centroid is taken over the brightest levels: those holding 86.5 % of the
// aperture energy by default (ClipHigh % for the percent-of-energy width), or
// the levels from a fraction of the peak up (ClipHigh % for the percent-of-peak
// width, 80 % when the top hat is on with a moment or knife-edge width).
#pragma once

#include <cstdint>

#include "morvane/measure/frame_sums.h"
#include "morvane/measure/frame_view.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_analysis.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

// Levels that the later stages share.
struct LevelMarks {
  int Peak = 0;  // level of the peak pixel
  int Clip = 0;  // lowest level of the pixels that define the centroid
};

// Whether the clip level is a fraction of the peak level (percent of peak, or
// the top hat with a moment or knife-edge width); otherwise it holds a
// fraction of the energy, and the level table is counted down to it.
bool ClipFromPeak(const ComputationsStruct& comp);

// Rebuilds results.Quant whole (widths, diameter, wheels and zone become 0)
// from the sums of the frame-sums pass and the peak and valley positions it
// found. Reads results.Quant.FrameTotal as the frame total in levels; writes
// results.Tophat.Whole.EffectiveArea (pixels that define the centroid) and
// the marks. `draw_shape` is the drawn aperture's shape (0: none). With
// comp.Ellip on, the per-row moments of the centroid pixels are kept for the
// ellipse angle.
void Quant(const FrameView& frame, int shift, POINT peak, POINT valley, FrameSums& sums, const ComputationsStruct& comp,
           int draw_shape, std::int32_t z_location, ResultsStruct& results, LevelMarks& marks);

}  // namespace morvane
