// Exact raster moments of the aperture pixels, about an integer origin near the
// centroid (so that no large terms cancel when they become central moments).
//
// Sums are kept exactly in 64-bit integers: per row in the row's own sums,
// folded once per row. Both the value-weighted moments (second-moment widths)
// and the unweighted moments of the pixels at or above a level (ellipse angle)
// are offered.
#pragma once

#include <cstdint>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"

namespace morvane {

// Sums over the pixels of X^i Y^j w, X = x - origin_x, Y = y - origin_y.
struct RasterMoments {
  std::int64_t m00 = 0, m10 = 0, m01 = 0, m20 = 0, m11 = 0, m02 = 0;
};

// Second moments about a point (cx, cy), from moments about an integer origin.
struct CentralMoments {
  double mu20 = 0.0, mu11 = 0.0, mu02 = 0.0;
};
CentralMoments Centre(const RasterMoments& m, int origin_x, int origin_y, double cx, double cy);

// Weighted by the raw pixel value, over every pixel of the spans.
RasterMoments ValueMoments(const FrameView& frame, const Span* spans, int origin_x, int origin_y);

// Unweighted (w = 1), over the pixels of the spans whose level (pixel >> shift)
// is at least `min_level`.
RasterMoments CountMoments(const FrameView& frame, const Span* spans, int shift, int min_level, int origin_x,
                           int origin_y);

// The integer nearest to a centroid coordinate, limited to the frame.
int NearbyOrigin(double c, int size);

}  // namespace morvane
