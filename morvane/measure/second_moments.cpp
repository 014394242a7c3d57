#include "morvane/measure/second_moments.h"

#include <cmath>

#include "morvane/lib/vector_dispatch.h"
#include "morvane/lib/vector_level.h"
#include "morvane/measure/raster_moments.h"

namespace morvane {

namespace {

// A line is at most this long, so that the square of a distance along it
// fits in 32 bits and each product is one 32 x 32-bit multiply, which the
// vector builds do a lane at a time.
static_assert(std::int64_t{kMaxFrameCols} * kMaxFrameCols <= INT32_MAX && kMaxFrameRows <= kMaxFrameCols);

// Sum of (i - c)^2 w[i] over a line of sums, exactly about an origin near c.
double LineSecondMoment(const int* w, int n, double c) {
  const int origin = NearbyOrigin(c, n);
  struct Moments {
    std::int64_t m0, m1, m2;
  };
  const auto [m0, m1, m2] = DispatchVector([w, n, origin] {
    std::int64_t m0 = 0, m1 = 0, m2 = 0;
    for (int i = 0; i < n; ++i) {
      const int d = i - origin;
      m0 += w[i];
      m1 += std::int64_t{d} * w[i];
      m2 += std::int64_t{d * d} * w[i];
    }
    return Moments{m0, m1, m2};
  });
  const double f = c - origin;
  return static_cast<double>(m2) - 2.0 * f * static_cast<double>(m1) + f * f * static_cast<double>(m0);
}

}  // namespace

void D4sigma(const FrameView& frame, int shift, const FrameSums& sums, bool beam_axes, ResultsStruct& results) {
  const double cx = results.Quant.Centroid.x, cy = results.Quant.Centroid.y;
  double s1 = 0.0, s2 = 0.0;
  if (!beam_axes && shift == 0) {
    // With no level shift the column and row sums of the frame-sums pass are
    // the raw values of the same pixels: no second pass over the pixels.
    s1 = LineSecondMoment(sums.Columns, std::min(frame.n_cols, kMaxFrameCols), cx);
    s2 = LineSecondMoment(sums.Rows, std::min(frame.n_rows, kMaxFrameRows), cy);
  } else {
    const int ox = NearbyOrigin(cx, frame.n_cols), oy = NearbyOrigin(cy, frame.n_rows);
    // With no level shift and the rows' first moments at hand, the moments
    // come from the sums of the frame-sums pass: no pass over the pixels.
    const RasterMoments m = shift == 0 && sums.shift() == 0 && sums.row_moments()
                                ? ValueMomentsFromSums(sums, frame.n_rows, frame.n_cols, ox, oy)
                                : ValueMoments(frame, sums.yxx, ox, oy);
    const CentralMoments c = Centre(m, ox, oy, cx, cy);
    if (beam_axes) {
      const double theta = -TruncateToInt(results.Ellip.Rotation);
      const double t = std::tan(theta * 3.141592653589793 / 180.0);
      const double cos_t = 1.0 / std::sqrt(1.0 + t * t);
      const double sin_t = t * cos_t;
      // u = X cos + Y sin along the major axis, w = Y cos - X sin across it.
      s1 = cos_t * cos_t * c.mu20 + 2.0 * cos_t * sin_t * c.mu11 + sin_t * sin_t * c.mu02;
      s2 = cos_t * cos_t * c.mu02 - 2.0 * cos_t * sin_t * c.mu11 + sin_t * sin_t * c.mu20;
    } else {
      s1 = c.mu20;
      s2 = c.mu02;
    }
  }
  const double energy = results.Quant.ApertureTotal * std::ldexp(1.0, frame.pixel_bits_fraction);
  if (energy > 0.0 && s1 > 0.0 && s2 > 0.0) {
    results.Quant.BeamWidth = TDblPoint(4.0 * std::sqrt(s1 / energy), 4.0 * std::sqrt(s2 / energy));
    results.Quant.Diameter = (results.Quant.BeamWidth.x + results.Quant.BeamWidth.y) * 0.5;
  } else {
    results.Quant.BeamWidth = TDblPoint(0.0, 0.0);
    results.Quant.Diameter = 0.0;
  }
}

}  // namespace morvane
