/*
 * Turns doubles into 32-bit integers with a defined result for any input, and orders rectangle
 * edges.
 */
#include "morvane/lib/dblgeom.h"

#include <cmath>
#include <limits>

namespace morvane {

std::int32_t TruncateToInt(double value) {
  // NaN fails both range comparisons below, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  if (value <= kLowest) return std::numeric_limits<std::int32_t>::min();
  if (value >= kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace morvane

// Truncation makes -2.7 give -2, not -3.
POINT TDblPoint::Round() const { return POINT{morvane::TruncateToInt(x + 0.5), morvane::TruncateToInt(y + 0.5)}; }

TDblRect& TDblRect::Normalize() {
  if (left > right) Swap(left, right);
  if (top > bottom) Swap(top, bottom);
  return *this;
}

void TDblRect::Swap(double& a, double& b) {
  double kept = a;
  a = b;
  b = kept;
}
