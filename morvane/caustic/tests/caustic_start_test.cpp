// Start values of Morvane's caustic fit, with their fall-backs: no real waist
// starts at 1.0.
#include "morvane/caustic/caustic_start.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CausticStart, NoRealWaistStartsAtOne) {
  const struct {
    const char* what;
    double w0, theta, z0;  // the hyperbola the widths come from
    double offset;         // added to each w^2
    double z[6];
    double start[3];  // expected W0, divergence, z0
  } kCases[] = {
      // w^2 = (z - 5)^2 - 1: c1 - c3 z0^2 is -1, so the waist starts at 1.0.
      {"no real waist", 0.0, 1.0, 5.0, -1.0, {-3, -1, 7, 8, 10, 12}, {1.0, 1.0, 5.0}},
      // -4: still 1.0, where the root of its magnitude would be 2.
      {"far from a real waist", 0.0, 1.0, 5.0, -4.0, {-3, -1, 8, 9, 10, 12}, {1.0, 1.0, 5.0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    double z[7], w[7];
    for (int k = 1; k <= 6; ++k) {
      z[k] = c.z[k - 1];
      w[k] = std::sqrt(c.w0 * c.w0 + c.theta * c.theta * (z[k] - c.z0) * (z[k] - c.z0) + c.offset);
    }
    double a[4] = {};
    morvane::quick_fit(w, z, 6, a);
    EXPECT_NEAR(a[1], c.start[0], 1e-9 * c.start[0]);
    EXPECT_NEAR(a[2], c.start[1], 1e-9 * c.start[1]);
    EXPECT_NEAR(a[3], c.start[2], 1e-9 * c.start[2]);
  }
}

}  // namespace
