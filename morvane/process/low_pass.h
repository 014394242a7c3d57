// The five low-pass (smoothing) kernels of the capture settings and the
// filter that applies them to a frame.
//
// A kernel is kept as a list of 32-bit integers: a marker (1), its rows, its
// columns, then for every element, row by row, a pair (shift, weight) with
// weight = 1 << shift:
//
//   1  3 x 3, all 1                  "LPF1 3 X 3"
//   2  5 x 5, all 1                  "LPF1 5 X 5"
//   3  7 x 7, all 1                  "LPF1 7 X 7"
//   4  3 x 3, 1 1 1 / 1 2 1 / 1 1 1  "LPF2 3 X 3"
//   5  3 x 3, 1 2 1 / 2 4 2 / 1 2 1  "LPF3 3 X 3"
//
// Every kernel is a sum of products of a column and a row of weights, so the
// filter sums each output row's source rows once into a column-sum row and
// then slides the row weights along it.
//
//   LowPass(3, source, destination, rows, cols);
#pragma once

#include <cstdint>

#include "morvane/process/pixel_rows.h"

namespace morvane::process {

// The kernel lists by number, 0..kLowPassSlots - 1; numbers without a kernel
// (0, 6, 7, and anything outside the table) give null.
inline constexpr int kLowPassSlots = 8;
const std::int32_t* LowPassKernel(int number);

// Filters rows x cols pixels of `in` into `out` with kernel `number`: the
// first and last half-kernel rows, and in every other row the first and last
// half-kernel pixels, are copied; every other pixel is the weighted sum of the
// unfiltered pixels under the kernel divided by the sum of the weights,
// truncated toward zero. A number without a kernel copies the pixels. `in`
// and `out` must not overlap.
void LowPass(int number, Plane<const std::int16_t> in, Plane<std::int16_t> out, int rows, int cols);

}  // namespace morvane::process
