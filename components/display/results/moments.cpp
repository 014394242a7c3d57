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

// One row's span: sum, sum of pixel x column, largest and smallest pixel,
// exact in 64-bit integers. Lane k takes the columns start + k + kLanes i;
// besides its sum S it keeps T, the sum of its running sums, so that
// sum over i of p_i i = n S - T without a multiply per pixel. T stays below
// 2^46 (pixels below 2^31, at most 256 per lane).
struct RowMoments {
  std::int64_t sum, sum_x;
  std::int32_t high, low;
};

constexpr int kLanes = 8;

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] RowMoments SpanMoments(const std::int32_t* p, int start,
                                                                                   int end) {
  std::int64_t sum[kLanes] = {}, runs[kLanes] = {};
  std::int32_t high[kLanes], low[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    high[k] = INT32_MIN;
    low[k] = INT32_MAX;
  }
  const int blocks = (end - start + 1) / kLanes;
  const std::int32_t* q = p + start;
  for (int i = 0; i < blocks; ++i, q += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      const std::int32_t v = q[k];
      sum[k] += v;
      runs[k] += sum[k];
      high[k] = v > high[k] ? v : high[k];
      low[k] = v < low[k] ? v : low[k];
    }
  }
  RowMoments r{0, 0, INT32_MIN, INT32_MAX};
  for (int k = 0; k < kLanes; ++k) {
    r.sum += sum[k];
    r.sum_x += (start + k) * sum[k] + static_cast<std::int64_t>(kLanes) * (blocks * sum[k] - runs[k]);
    r.high = std::max(r.high, high[k]);
    r.low = std::min(r.low, low[k]);
  }
  for (int x = start + blocks * kLanes; x <= end; ++x) {
    const std::int32_t v = p[x];
    r.sum += v;
    r.sum_x += static_cast<std::int64_t>(v) * x;
    r.high = std::max(r.high, v);
    r.low = std::min(r.low, v);
  }
  return r;
}

}  // namespace

std::int64_t AddFirstMomentRow(FirstMomentSums& r, const std::int32_t* p, int y, int start, int end, int width,
                               Outside outside) {
  const RowSpan s{std::max(start, 0), std::min(end, width - 1)};
  const bool sum_outside = outside == Outside::kSum;
  if (s.start > s.end) {
    if (sum_outside) r.outside += static_cast<double>(Sum(p, 0, width - 1));
    return 0;
  }
  if (sum_outside && (s.start > 0 || s.end < width - 1)) {
    r.outside += static_cast<double>(Sum(p, 0, s.start - 1) + Sum(p, s.end + 1, width - 1));
  }
  const RowMoments m = SpanMoments(p, s.start, s.end);
  r.inside += static_cast<double>(m.sum);
  r.sum_x += static_cast<double>(m.sum_x);
  r.sum_y += static_cast<double>(m.sum * y);
  // Strictly greater: only a row beating the peak so far can hold a new
  // first occurrence, and then at its first pixel of that value.
  if (m.high > r.peak) {
    r.peak = m.high;
    r.peak_y = y;
    r.peak_row = p;
    r.peak_start = s.start;
    r.peak_end = s.end;
  }
  if (m.low < r.valley) {
    r.valley = m.low;
    r.valley_y = y;
    r.valley_row = p;
    r.valley_start = s.start;
    r.valley_end = s.end;
  }
  return m.sum;
}

void FinishFirstMoments(FirstMomentSums& r) {
  if (r.peak_row != nullptr) {
    r.peak_x = static_cast<int>(std::find(r.peak_row + r.peak_start, r.peak_row + r.peak_end + 1, r.peak) - r.peak_row);
  }
  if (r.valley_row != nullptr) {
    const std::int32_t* p = r.valley_row;
    r.valley_x = static_cast<int>(std::find(p + r.valley_start, p + r.valley_end + 1, r.valley) - p);
  }
}

FirstMomentSums FirstMomentPass(const PixelFrame& frame, const int spans[][2], Outside outside) {
  FirstMomentSums r;
  for (int y = 0; y < frame.height; ++y)
    AddFirstMomentRow(r, frame.Row(y), y, spans[y][0], spans[y][1], frame.width, outside);
  FinishFirstMoments(r);
  return r;
}

namespace {

// One row's span: sums of p, p dx and p dx^2 over every pixel and over the
// pixels above the threshold (dx = column - cx), in independent lanes.
struct RowSecond {
  double p0, p1, p2, q0, q1, q2;
};

constexpr int kSecondLanes = 4;

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] RowSecond SpanSecondMoments(const std::int32_t* p,
                                                                                        int start, int end, double cx,
                                                                                        std::int32_t threshold) {
  double p0[kSecondLanes] = {}, p1[kSecondLanes] = {}, p2[kSecondLanes] = {};
  double q0[kSecondLanes] = {}, q1[kSecondLanes] = {}, q2[kSecondLanes] = {};
  auto add = [&](int k, int x) {
    const double v = p[x];
    const double above = p[x] > threshold ? v : 0.0;
    const double dx = x - cx;
    p0[k] += v;
    p1[k] += v * dx;
    p2[k] += v * dx * dx;
    q0[k] += above;
    q1[k] += above * dx;
    q2[k] += above * dx * dx;
  };
  int x = start;
  for (; x + kSecondLanes <= end + 1; x += kSecondLanes)
    for (int k = 0; k < kSecondLanes; ++k) add(k, x + k);
  for (; x <= end; ++x) add(0, x);
  RowSecond r{};
  for (int k = 0; k < kSecondLanes; ++k) {
    r.p0 += p0[k];
    r.p1 += p1[k];
    r.p2 += p2[k];
    r.q0 += q0[k];
    r.q1 += q1[k];
    r.q2 += q2[k];
  }
  return r;
}

}  // namespace

AzimuthSums AzimuthPass(const PixelFrame& frame, const int spans[][2], double cx, double cy, std::int32_t threshold) {
  AzimuthSums r;
  for (int y = 0; y < frame.height; ++y) {
    const RowSpan s = Limited(spans[y], frame.width);
    if (s.start > s.end) continue;
    // dy is the row's constant: p dy^2 and p dx dy come from the row's sums.
    const RowSecond m = SpanSecondMoments(frame.Row(y), s.start, s.end, cx, threshold);
    const double dy = y - cy;
    r.all.xx += m.p2;
    r.all.yy += m.p0 * dy * dy;
    r.all.xy += m.p1 * dy;
    r.above.xx += m.q2;
    r.above.yy += m.q0 * dy * dy;
    r.above.xy += m.q1 * dy;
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
