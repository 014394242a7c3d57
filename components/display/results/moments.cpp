#include "components/display/results/moments.h"

#include <algorithm>
#include <cmath>

namespace components::display {
namespace {

// The span of row y limited to the frame; empty when start > end.
struct RowSpan {
  int start, end;
};
RowSpan Limited(const int span[2], int width) { return {std::max(span[0], 0), std::min(span[1], width - 1)}; }

std::int64_t Sum(const std::int32_t* p, int from, int to) {
  std::int64_t s = 0;
  for (int x = from; x <= to; ++x) s += p[x];
  return s;
}

}  // namespace

FirstMomentSums FirstMomentPass(const PixelFrame& frame, const int spans[][2]) {
  FirstMomentSums r;
  for (int y = 0; y < frame.height; ++y) {
    const std::int32_t* p = frame.Row(y);
    const RowSpan s = Limited(spans[y], frame.width);
    if (s.start > s.end) {
      r.outside += static_cast<double>(Sum(p, 0, frame.width - 1));
      continue;
    }
    r.outside += static_cast<double>(Sum(p, 0, s.start - 1) + Sum(p, s.end + 1, frame.width - 1));
    std::int64_t sum = 0, sum_x = 0;
    std::int32_t high = INT32_MIN, low = INT32_MAX;
    for (int x = s.start; x <= s.end; ++x) {
      const std::int32_t v = p[x];
      sum += v;
      sum_x += static_cast<std::int64_t>(v) * x;
      high = std::max(high, v);
      low = std::min(low, v);
    }
    r.inside += static_cast<double>(sum);
    r.sum_x += static_cast<double>(sum_x);
    r.sum_y += static_cast<double>(sum) * y;  // exact: |sum| < 2^43, y < 2^11
    // Strictly greater: only a row beating the peak so far can hold a new
    // first occurrence, and then at its first pixel of that value.
    if (high > r.peak) {
      r.peak = high;
      r.peak_x = static_cast<int>(std::find(p + s.start, p + s.end + 1, high) - p);
      r.peak_y = y;
    }
    if (low < r.valley) {
      r.valley = low;
      r.valley_x = static_cast<int>(std::find(p + s.start, p + s.end + 1, low) - p);
      r.valley_y = y;
    }
  }
  return r;
}

AzimuthSums AzimuthPass(const PixelFrame& frame, const int spans[][2], double cx, double cy, std::int32_t threshold) {
  AzimuthSums r;
  for (int y = 0; y < frame.height; ++y) {
    const std::int32_t* p = frame.Row(y);
    const RowSpan s = Limited(spans[y], frame.width);
    if (s.start > s.end) continue;
    // Per row: sums of p, p dx and p dx^2; dy is the row's constant.
    double p0 = 0, p1 = 0, p2 = 0, q0 = 0, q1 = 0, q2 = 0;
    for (int x = s.start; x <= s.end; ++x) {
      const double v = p[x];
      const double dx = x - cx;
      const double vdx = v * dx;
      p0 += v;
      p1 += vdx;
      p2 += vdx * dx;
      if (p[x] > threshold) {
        q0 += v;
        q1 += vdx;
        q2 += vdx * dx;
      }
    }
    const double dy = y - cy;
    r.all.xx += p2;
    r.all.yy += p0 * dy * dy;
    r.all.xy += p1 * dy;
    r.above.xx += q2;
    r.above.yy += q0 * dy * dy;
    r.above.xy += q1 * dy;
  }
  return r;
}

RotatedSums RotatedPass(const PixelFrame& frame, const int spans[][2], double cx, double cy, double theta) {
  RotatedSums r;
  const double c = std::cos(theta), s = std::sin(theta);
  for (int y = 0; y < frame.height; ++y) {
    const std::int32_t* p = frame.Row(y);
    const RowSpan span = Limited(spans[y], frame.width);
    const double dy = y - cy;
    for (int x = span.start; x <= span.end; ++x) {
      const double v = p[x];
      const double dx = x - cx;
      const double u = dx * c + dy * s, w = dx * s - dy * c;
      const double rr = u * u + w * w;
      const double radius = std::sqrt(rr);
      r.uu += v * u * u;
      r.vv += v * w * w;
      r.r3 += v * rr * radius;
      r.r1 += v * radius;
    }
  }
  return r;
}

double RegionSum(const PixelFrame& frame, const int spans[][2]) {
  double total = 0.0;
  for (int y = 0; y < frame.height; ++y) {
    const RowSpan s = Limited(spans[y], frame.width);
    if (s.start <= s.end) total += static_cast<double>(Sum(frame.Row(y), s.start, s.end));
  }
  return total;
}

}  // namespace components::display
