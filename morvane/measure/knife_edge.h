// Knife-edge widths: the distance between the positions where the energy
// passed by a knife edge moved across the beam reaches ClipLow % and ClipHigh %
// of the aperture total, times Multiplier. In image axes the knife moves along
// x and along y (widths x then y); in beam axes (ellipse angle on) it is a line
// one pixel wide swept across the frame at the beam's angle, and the larger
// width comes first.
//
// The "90/10 Knife Edge" and "Knife Edge" methods differ only in the clip
// percentages and multiplier they run with; the automatic aperture runs it with
// 10 %, 90 % and 1.561.
#pragma once

#include <cstdint>

#include "morvane/measure/frame_sums.h"
#include "morvane/measure/frame_view.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_analysis.h"

namespace morvane {

// Where the running sum of `slices` (taken in order, at most `limit` of them)
// reaches `low` and then `high`, each interpolated inside the slice that
// reaches it. Returns false when the running sum never reaches one of them.
bool KnifeCrossings(const std::int32_t* slices, int limit, double low, double high, double& p1, double& p2);

// Sets results.Quant.BeamWidth and Diameter. Reads results.Quant.ApertureTotal,
// results.Ellip.Rotation, the column and row sums and the spans of `sums`, and
// comp.ClipLow, ClipHigh, Multiplier and Ellip. A clip level that the energy
// never reaches (a percentage above 100) gives a width of 0 along that axis.
void KnifeEdge(const FrameView& frame, int shift, const FrameSums& sums, const ComputationsStruct& comp,
               ResultsStruct& results);

}  // namespace morvane
