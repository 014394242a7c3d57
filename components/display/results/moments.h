// Moment passes over the pixels of a region: the first pass (totals, peak,
// valley, the sums of the centroid) and the second-moment sums about a
// centroid. Each is one pass over the rows with a row pointer.
//
// Pixel-times-index products are formed and summed exactly per row in 64
// bits, then folded into the frame's double sums once per row: wherever
// 32-bit products did
// not overflow the sums are the same as a per-pixel double sum, and bright
// frames 2,048 wide stay exact.
#pragma once

#include <cstdint>

#include "components/display/results/span_table.h"

namespace components::display {

struct FirstMomentSums {
  double outside = 0.0;  // pixels of the frame outside the spans
  double inside = 0.0;   // S
  double sum_x = 0.0;    // Sx: pixel x column
  double sum_y = 0.0;    // Sy: pixel x row
  // Largest and smallest pixel inside; the first met row by row wins a tie.
  std::int32_t peak = INT32_MIN, valley = INT32_MAX;
  int peak_x = 0, peak_y = 0, valley_x = 0, valley_y = 0;

  // While a pass runs: the row span of peak and valley, searched for their
  // columns once at its end (FinishFirstMoments) rather than at every row
  // that beats them.
  const std::int32_t* peak_row = nullptr;
  const std::int32_t* valley_row = nullptr;
  int peak_start = 0, peak_end = -1, valley_start = 0, valley_end = -1;
};

// Over rows 0 .. height-1; a span's columns are limited to the frame. With
// `outside_known` the pixels outside the spans are not read (outside stays 0):
// for a caller that knows the frame's total already.
enum class Outside { kSum, kKnown };
FirstMomentSums FirstMomentPass(const PixelFrame& frame, const int spans[][2], Outside outside = Outside::kSum);
// One row y of that pass, its span start .. end (limited to the frame here);
// returns the span's sum.
std::int64_t AddFirstMomentRow(FirstMomentSums& sums, const std::int32_t* row, int y, int start, int end, int width,
                               Outside outside);
// After the last row: the columns of peak and valley.
void FinishFirstMoments(FirstMomentSums& sums);

// p dx^2, p dy^2 and p dx dy about a centre, dx = column - cx, dy = row - cy.
struct SecondSums {
  double xx = 0.0, yy = 0.0, xy = 0.0;
};
struct AzimuthSums {
  SecondSums all;    // every pixel of the spans
  SecondSums above;  // the pixels above the threshold only
};
AzimuthSums AzimuthPass(const PixelFrame& frame, const int spans[][2], double cx, double cy, std::int32_t threshold);

// Sums along axes turned by theta about (cx, cy): u = dx cos + dy sin,
// v = dx sin - dy cos, r = |(u, v)|.
struct RotatedSums {
  double uu = 0.0, vv = 0.0, r3 = 0.0, r1 = 0.0;
};
RotatedSums RotatedPass(const PixelFrame& frame, const int spans[][2], double cx, double cy, double theta);

// Sum of the pixels of the spans.
double RegionSum(const PixelFrame& frame, const int spans[][2]);

}  // namespace components::display
