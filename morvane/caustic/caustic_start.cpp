/*
 * Forwards to the shared start fit, choosing its fallback waist of one.
 */
#include "morvane/caustic/caustic_start.h"

namespace morvane {

void quick_fit(const double* widths, const double* z, int n, double* a) {
  numeric::quick_fit(widths, z, n, a, numeric::WaistStart::kOneWhenNotReal);
}

}  // namespace morvane
