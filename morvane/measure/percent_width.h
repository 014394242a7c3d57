// Percent widths: the number of pixels at or above the clip level (chosen by
// Quant for the percent-of-energy and percent-of-peak methods) along two lines
// through the centroid. In image axes the lines are the centroid's row and
// column (widths x then y); in beam axes (ellipse angle on) they run along and
// across the beam's angle, each pixel step counted by its length along the
// line, and the larger width comes first.
#pragma once

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"
#include "morvane/records/results_records.h"

namespace morvane {

// Sets results.Quant.BeamWidth and Diameter from the aperture pixels (spans)
// whose level is at least `clip`, through results.Quant.Centroid, at the angle
// results.Ellip.Rotation when `beam_axes`.
void PeakEnergy(const FrameView& frame, int shift, const Span* spans, int clip, bool beam_axes, ResultsStruct& results);

}  // namespace morvane
