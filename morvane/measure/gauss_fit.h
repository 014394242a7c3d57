// Gaussian fit of a frame by linear least squares on the logarithm of the
// pixel values (in whole counts; only values above 10 enter a fit):
//   ln v = a0 + a1 d + a2 d^2 along two profiles through the centroid, at the
//   beam's angle (gauss_method::kProfiles: results.Gauss.Major and Minor), or
//   ln v = a0 + a1 X + a2 X^2 + a3 Y + a4 Y^2 over a window of the beam's widths
//   around the centroid (any other method: results.Gauss.Whole).
// A fit gives the centre, the 1/e^2 diameter and the height, and is compared
// with the pixels for a deviation and a correlation figure. A singular system,
// a fit that is not a peak, or a height above e^12 writes nothing.
#pragma once

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"
#include "morvane/records/results_records.h"

namespace morvane {

class RowWorkers;

// Reads results.Quant.Centroid, results.Quant.BeamWidth (window of the whole
// fit) and results.Ellip.Rotation (profiles); compares over the aperture spans.
// The whole fit's passes over large frames share their rows among `workers`
// (none: the caller's thread alone), with the same result.
void GaussFit(const FrameView& frame, const Span* spans, int gauss_method, ResultsStruct& results,
              RowWorkers* workers = nullptr);

}  // namespace morvane
