// The angle of the beam's major axis from the unweighted second moments of the
// pixels at or above the clip level.
//
// Rotation is in degrees, between -90 and 90, positive counter-clockwise on
// the screen (rows grow downwards): the major axis runs along
// (cos theta, sin theta) in frame coordinates with theta = -Rotation. A beam
// symmetric about both image axes gives exactly 0, or 90 when its vertical
// extent dominates.
#pragma once

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"
#include "morvane/records/results_records.h"

namespace morvane {

// The angle from the three central second moments.
double EllipseRotation(double sxx, double sxy, double syy);

// Sets results.Ellip.Rotation from the aperture pixels whose level is at least
// `clip`, about results.Quant.Centroid.
void Ellip(const FrameView& frame, int shift, const Span* spans, int clip, ResultsStruct& results);

}  // namespace morvane
