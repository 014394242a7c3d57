// Beam widths by the second-moment method ("4 Sigma"): four times the standard
// deviation of the beam's energy about the centroid, along the image axes or,
// with the ellipse angle on, along the beam's own axes (x along the major-axis
// direction, y across it; the widths are not reordered).
#pragma once

#include "morvane/measure/frame_sums.h"
#include "morvane/measure/frame_view.h"
#include "morvane/records/results_records.h"

namespace morvane {

// Sets results.Quant.BeamWidth and Diameter from the raw pixel values of the
// aperture (sums.yxx) about results.Quant.Centroid, with the raw aperture sum
// results.Quant.ApertureTotal * 2^PixelBitsFraction. In beam axes the angle is
// results.Ellip.Rotation truncated to whole degrees. Widths and diameter are 0
// when the energy or a second moment is not positive.
void D4sigma(const FrameView& frame, int shift, const FrameSums& sums, bool beam_axes, ResultsStruct& results);

}  // namespace morvane
