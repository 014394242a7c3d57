// The aperture outline: half of a rotated ellipse traced on the pixel grid as
// a start pixel and a chain of unit steps. Walking the chain and then walking
// it again with every step reversed draws the whole outline, since the
// ellipse is symmetric about its centre.
//
//   std::vector<std::int8_t> steps(kStepBufferBytes);
//   int x = 0, y = 0;
//   CalcEllipse(aperture, &x, &y, steps);   // pairs (dx, dy), (2, 2) ends
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "components/display/frame/results_records.h"

namespace components::display {

// 16,386 step pairs.
inline constexpr std::size_t kStepBufferBytes = 32772;
inline constexpr std::int8_t kChainEnd = 2;

// The octant the trace starts in for a major axis at `rotation` radians.
int StartOctant(double rotation);

// Writes the start pixel (in the centre's coordinates) into x and y and the
// chain into steps. Axes below 5 pixels give only the end pair and leave x
// and y as they are; a chain that would not fit ends with the buffer.
void CalcEllipse(const ApertureStruct& aperture, int* x, int* y, std::span<std::int8_t> steps);

}  // namespace components::display
