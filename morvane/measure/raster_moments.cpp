/*
 * Sums value or count moments over the aperture spans in exact integers, then moves them to a
 * fractional centre in floating point. ValueMoments and CountMoments supply the loop over one row,
 * while SumRows limits the spans to the frame and folds in each row's Y. The origin given to the
 * moment pass must also be given to Centre, or the moments are moved by the wrong distance.
 */
#include "morvane/measure/raster_moments.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// Per-row bounds: |X| <= 2^11, |v| <= 2^15, at most 2^11 pixels a row, so
// sum X^2 v of a row is below 2^48 and of a frame below 2^59.
static_assert(std::int64_t{kMaxFrameCols} * kMaxFrameCols * kMaxFrameCols * 32768 * kMaxFrameRows <
              (std::int64_t{1} << 62));

template <typename RowSums>
RasterMoments SumRows(const FrameView& frame, const Span* spans, int origin_x, int origin_y, RowSums row_sums) {
  RasterMoments m;
  const SpanView aperture(spans);
  if (aperture.empty()) return m;
  const int last_row = std::min(aperture.last_row(), frame.n_rows - 1);
  for (int y = std::max(0, aperture.first_row()); y <= last_row; ++y) {
    const Span* span = aperture.RowSpan(y);
    const int first = std::max<int>(0, span->first);
    const int last = std::min<int>(span->last, frame.n_cols - 1);
    // Nothing is left of a span that is empty or lies wholly beside the frame.
    if (first > last) continue;
    std::int64_t s0 = 0, s1 = 0, s2 = 0;
    row_sums(frame.Row(y), first, last, origin_x, s0, s1, s2);
    const std::int64_t Y = y - origin_y;
    m.m00 += s0;
    m.m10 += s1;
    // Y is constant along a row, so three row sums yield all six moments. A row at Y = -2 with s0
    // = 5 and s1 = 3 adds -10 to m01, -6 to m11 and 20 to m02.
    m.m01 += Y * s0;
    m.m20 += s2;
    m.m11 += Y * s1;
    m.m02 += Y * Y * s0;
  }
  return m;
}

}  // namespace

// Expands the squares and the product about (cx, cy), which need not be the mean of these same
// pixels, so the shorter m20 - m10^2 / m00 would not do. Unit weights at X = 0 and 2 with fx = 1
// give 4 - 4 + 2 = 2. The results are still sums; dividing by the total weight is left to the
// caller.
CentralMoments Centre(const RasterMoments& m, int origin_x, int origin_y, double cx, double cy) {
  const double fx = cx - origin_x, fy = cy - origin_y;
  const double m00 = static_cast<double>(m.m00), m10 = static_cast<double>(m.m10), m01 = static_cast<double>(m.m01);
  CentralMoments c;
  c.mu20 = static_cast<double>(m.m20) - 2.0 * fx * m10 + fx * fx * m00;
  c.mu11 = static_cast<double>(m.m11) - fy * m10 - fx * m01 + fx * fy * m00;
  c.mu02 = static_cast<double>(m.m02) - 2.0 * fy * m01 + fy * fy * m00;
  return c;
}

RasterMoments ValueMoments(const FrameView& frame, const Span* spans, int origin_x, int origin_y) {
  return SumRows(
      frame, spans, origin_x, origin_y,
      [](const std::int16_t* row, int first, int last, int ox, std::int64_t& s0, std::int64_t& s1, std::int64_t& s2) {
        for (int x = first; x <= last; ++x) {
          // Widened before multiplying, as X * X * v can reach 2^37.
          const std::int64_t v = row[x];
          const std::int64_t X = x - ox;
          s0 += v;
          s1 += X * v;
          s2 += X * X * v;
        }
      });
}

RasterMoments CountMoments(const FrameView& frame, const Span* spans, int shift, int min_level, int origin_x,
                           int origin_y) {
  return SumRows(frame, spans, origin_x, origin_y,
                 [shift, min_level](const std::int16_t* row, int first, int last, int ox, std::int64_t& s0,
                                    std::int64_t& s1, std::int64_t& s2) {
                   for (int x = first; x <= last; ++x) {
                     // The 0 or 1 acts as the weight, so the loop needs no branch per pixel. With
                     // shift 2 and min_level 3, pixel 11 is level 2 and adds nothing, while 12 is
                     // level 3 and counts.
                     const std::int64_t in = (row[x] >> shift) >= min_level ? 1 : 0;
                     const std::int64_t X = x - ox;
                     s0 += in;
                     s1 += in * X;
                     s2 += in * X * X;
                   }
                 });
}

int NearbyOrigin(double c, int size) {
  // Written as a negation so that NaN also ends here and never reaches lround. The origin affects
  // only the size of the terms, not the exact central moments, so a substitute does no harm.
  if (!(c > 0.0)) return 0;
  if (c >= size) return std::max(0, size - 1);
  return static_cast<int>(std::lround(c));
}

}  // namespace morvane
