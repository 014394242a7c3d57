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

namespace {

// One row's span: sum, sum of pixel x column, largest and smallest pixel.
// In doubles the sums are exact: a row's products stay below 2^52 (pixels
// below 2^31, columns below 2^11, at most 2^11 of them). Independent lanes
// let the compiler keep each in a vector register.
struct RowMoments {
  double sum, sum_x;
  std::int32_t high, low;
};

constexpr int kLanes = 8;

[[gnu::target_clones("avx2", "default")]] RowMoments SpanMoments(const std::int32_t* p, int start, int end) {
  double sum[kLanes] = {}, sum_x[kLanes] = {};
  std::int32_t high[kLanes], low[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    high[k] = INT32_MIN;
    low[k] = INT32_MAX;
  }
  int x = start;
  for (; x + kLanes <= end + 1; x += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      const std::int32_t v = p[x + k];
      sum[k] += v;
      sum_x[k] += static_cast<double>(v) * (x + k);
      high[k] = v > high[k] ? v : high[k];
      low[k] = v < low[k] ? v : low[k];
    }
  }
  RowMoments r{0.0, 0.0, INT32_MIN, INT32_MAX};
  for (; x <= end; ++x) {
    const std::int32_t v = p[x];
    r.sum += v;
    r.sum_x += static_cast<double>(v) * x;
    r.high = std::max(r.high, v);
    r.low = std::min(r.low, v);
  }
  for (int k = 0; k < kLanes; ++k) {
    r.sum += sum[k];
    r.sum_x += sum_x[k];
    r.high = std::max(r.high, high[k]);
    r.low = std::min(r.low, low[k]);
  }
  return r;
}

}  // namespace

FirstMomentSums FirstMomentPass(const PixelFrame& frame, const int spans[][2], Outside outside) {
  FirstMomentSums r;
  const bool sum_outside = outside == Outside::kSum;
  for (int y = 0; y < frame.height; ++y) {
    const std::int32_t* p = frame.Row(y);
    const RowSpan s = Limited(spans[y], frame.width);
    if (s.start > s.end) {
      if (sum_outside) r.outside += static_cast<double>(Sum(p, 0, frame.width - 1));
      continue;
    }
    if (sum_outside && (s.start > 0 || s.end < frame.width - 1)) {
      r.outside += static_cast<double>(Sum(p, 0, s.start - 1) + Sum(p, s.end + 1, frame.width - 1));
    }
    const RowMoments m = SpanMoments(p, s.start, s.end);
    r.inside += m.sum;
    r.sum_x += m.sum_x;
    r.sum_y += m.sum * y;  // exact: |sum| < 2^42, y < 2^11
    // Strictly greater: only a row beating the peak so far can hold a new
    // first occurrence, and then at its first pixel of that value.
    if (m.high > r.peak) {
      r.peak = m.high;
      r.peak_x = static_cast<int>(std::find(p + s.start, p + s.end + 1, m.high) - p);
      r.peak_y = y;
    }
    if (m.low < r.valley) {
      r.valley = m.low;
      r.valley_x = static_cast<int>(std::find(p + s.start, p + s.end + 1, m.low) - p);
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
