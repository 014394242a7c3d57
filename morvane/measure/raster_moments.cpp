#include "morvane/measure/raster_moments.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// Per-row bounds: |X| <= 2^11, |v| <= 2^15, at most 2^11 pixels a row, so
// sum X^2 v of a row is below 2^48 and of a frame below 2^59.
static_assert(std::int64_t{kMaxFrameCols} * kMaxFrameCols * kMaxFrameCols * 32768 * kMaxFrameRows <
              (std::int64_t{1} << 62));

// Adds one row's sums (about the origin column) at row offset Y.
void AddRow(RasterMoments& m, std::int64_t Y, std::int64_t s0, std::int64_t s1, std::int64_t s2) {
  m.m00 += s0;
  m.m10 += s1;
  m.m01 += Y * s0;
  m.m20 += s2;
  m.m11 += Y * s1;
  m.m02 += Y * Y * s0;
}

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
    if (first > last) continue;
    std::int64_t s0 = 0, s1 = 0, s2 = 0;
    row_sums(frame.Row(y), first, last, origin_x, s0, s1, s2);
    AddRow(m, y - origin_y, s0, s1, s2);
  }
  return m;
}

}  // namespace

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
          const std::int64_t v = row[x];
          const std::int64_t X = x - ox;
          s0 += v;
          s1 += X * v;
          s2 += X * X * v;
        }
      });
}

RasterMoments ValueMomentsFromSums(const FrameSums& sums, int n_rows, int n_cols, int origin_x, int origin_y) {
  // The same integers as ValueMoments: the column and row sums hold the
  // aperture pixels' values, and m11 = sum over rows of Y (sum of x v - ox
  // sum of v).
  RasterMoments m;
  for (int x = 0; x < std::min(n_cols, kMaxFrameCols); ++x) {
    const std::int64_t X = x - origin_x, c = sums.Columns[x];
    m.m10 += X * c;
    m.m20 += X * X * c;
  }
  for (int y = 0; y < std::min(n_rows, kMaxFrameRows); ++y) {
    const std::int64_t Y = y - origin_y, r = sums.Rows[y];
    m.m00 += r;
    m.m01 += Y * r;
    m.m02 += Y * Y * r;
    m.m11 += Y * (sums.RowFirst[y] - origin_x * r);
  }
  return m;
}

RasterMoments CountMoments(const FrameView& frame, FrameSums& sums, int min_level, int origin_x, int origin_y) {
  const RowCountMoments* rows = sums.count_moments(min_level);
  if (rows == nullptr) {
    sums.SumFrom(frame, min_level, /*moments=*/true);
    rows = sums.count_moments(min_level);
  }
  // Per row about column 0; about the origin: sum of X = x - n ox, sum of X^2
  // = xx - 2 ox x + ox^2 n, exact in 64 bits.
  RasterMoments m;
  const SpanView aperture(sums.yxx);
  if (aperture.empty()) return m;
  const std::int64_t ox = origin_x;
  const int last_row = std::min({aperture.last_row(), frame.n_rows - 1, kMaxFrameRows - 1});
  for (int y = std::max(0, aperture.first_row()); y <= last_row; ++y) {
    const std::int64_t n = rows->n[y];
    AddRow(m, y - origin_y, n, rows->x[y] - ox * n, rows->xx[y] - 2 * ox * rows->x[y] + ox * ox * n);
  }
  return m;
}

int NearbyOrigin(double c, int size) {
  if (!(c > 0.0)) return 0;
  if (c >= size) return std::max(0, size - 1);
  return static_cast<int>(std::lround(c));
}

}  // namespace morvane
