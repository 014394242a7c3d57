#include "morvane/measure/ellipse.h"

#include <cmath>

#include "morvane/measure/raster_moments.h"

namespace morvane {

double EllipseRotation(double sxx, double sxy, double syy) {
  // The eigenvalues of [[sxx, sxy], [sxy, syy]]; the discriminant is written
  // as a sum of squares so that rounding never makes it negative.
  const double t = sxx + syy;
  const double root = std::sqrt((sxx - syy) * (sxx - syy) + 4.0 * sxy * sxy);
  const double l1 = (t + root) / 2.0;
  const double l2 = (t - root) / 2.0;
  const double lambda = std::fabs(l2) > std::fabs(l1) ? l2 : l1;
  if (std::fabs(sxy) > 0.001) return std::atan((sxx - lambda) / sxy) * 180.0 / 3.1415926;
  return lambda > sxx ? 90.0 : 0.0;
}

void Ellip(const FrameView& frame, int shift, const Span* spans, int clip, ResultsStruct& results) {
  const double cx = results.Quant.Centroid.x, cy = results.Quant.Centroid.y;
  const int ox = NearbyOrigin(cx, frame.n_cols), oy = NearbyOrigin(cy, frame.n_rows);
  const CentralMoments c = Centre(CountMoments(frame, spans, shift, clip, ox, oy), ox, oy, cx, cy);
  results.Ellip.Rotation = EllipseRotation(c.mu20, c.mu11, c.mu02);
}

}  // namespace morvane
