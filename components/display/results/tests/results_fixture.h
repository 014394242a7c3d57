// Frames for the results component's tests: complete frames of square
// pixels filled from a function of (column, row).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "components/display/frame/frame.h"
#include "components/display/results/results.h"

namespace components::display::testing_results {

template <class Pixel>
std::unique_ptr<TVCLFrame<int>> MakeFrame(int cols, int rows, Pixel pixel) {
  auto frame = std::make_unique<TVCLFrame<int>>(rows, cols);
  VCLHeader& h = *frame->GetHeader();
  h.Flags = kFlagComplete;
  h.PixelHScale = 1.0;
  h.PixelVScale = 1.0;
  int* p = frame->GetData();
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) p[static_cast<std::ptrdiff_t>(y) * cols + x] = static_cast<int>(pixel(x, y));
  return frame;
}

// An elliptical Gaussian spot of 14-bit counts x 128 (sigmas along its own
// axes, the first axis turned by `angle` from the columns towards the rows).
inline auto Gaussian(double cx, double cy, double sigma_u, double sigma_v, double angle = 0.0,
                     double peak = 12000 * 128.0) {
  return [=](int x, int y) {
    const double dx = x - cx, dy = y - cy;
    const double u = dx * std::cos(angle) + dy * std::sin(angle), v = -dx * std::sin(angle) + dy * std::cos(angle);
    return peak * std::exp(-0.5 * (u * u / (sigma_u * sigma_u) + v * v / (sigma_v * sigma_v)));
  };
}

inline std::unique_ptr<TResults> MakeResults() { return std::make_unique<TResults>(nullptr); }

}  // namespace components::display::testing_results
