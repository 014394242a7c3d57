// The per-pixel passes of the whole-beam Gaussian fit, eight rows at a time.
// Each row's floating-point sums run in column order, as they would alone:
// the eight rows sit side by side in the lanes of one vector, so the work is
// vectorised without changing a single rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"
#include "morvane/measure/normal_equations.h"

namespace morvane {

// Rows taken side by side.
inline constexpr int kFitBandRows = 8;

// Only pixels above this many counts enter a fit.
inline constexpr int kFitFloor = 10;

// ln v of every count a fit takes, indexed by the count (11 .. 32767; 0 at
// and below the floor).
const double* FitLogTable();

// One row of the fit window: the sums of ln v, X ln v and X^2 ln v over its
// pixels above the floor, and the points at or below it (X = x - x0).
struct WindowRow {
  double l0 = 0.0, l1 = 0.0, l2 = 0.0;
  RowPoints dim;
};

// Rows y .. y + rows - 1 (rows <= kFitBandRows) of the window's columns
// x0 .. x1 - 1.
void SumWindowBand(const FrameView& frame, int y, int rows, int x0, int x1, WindowRow* out);

// The fitted surface's column factors, with the largest magnitude among them
// up to each column and from each column on (a NaN counts as infinite): where
// the surface vanishes, a band finds at once.
class SurfaceColumns {
 public:
  SurfaceColumns(const double* column_factor, int n_cols);
  const double* factor() const { return factor_; }
  int n_cols() const { return static_cast<int>(up_to_.size()); }
  double LargestUpTo(int x) const { return up_to_[static_cast<std::size_t>(x)]; }
  double LargestFrom(int x) const { return from_[static_cast<std::size_t>(x)]; }
  // The first column of the largest magnitude (0 for none).
  int peak() const { return peak_; }

 private:
  const double* factor_;
  int peak_ = 0;
  std::vector<double> up_to_, from_;
};

// One aperture row against the fitted surface column_factor[x] * row_factor:
// the sums of r^2 and |r| of the residuals r = fitted - v, of v, and the
// number of pixels compared.
struct ResidualRow {
  double r2 = 0.0, abs_r = 0.0;
  std::int32_t sum_v = 0;  // at most 2^11 counts of 2^15 a row
  std::int32_t n = 0;
};

// Rows y .. y + rows - 1 (rows <= kFitBandRows, inside the frame) over their
// aperture spans, clipped to the surface's columns; row_factor holds one entry
// per row.
void SumResidualBand(const FrameView& frame, const SpanView& aperture, int y, int rows, const SurfaceColumns& columns,
                     const double* row_factor, ResidualRow* out);

}  // namespace morvane
