// The control bar's table arithmetic: one scan step nearer or farther, a
// typed location in steps, the bound of a typed target and the scan kept
// inside the table.
#include "morvane/m2/toolbar/scan_steps.h"

#include <gtest/gtest.h>

namespace morvane::m2_toolbar {
namespace {

TEST(ScanSteps, OneStepNearerOrFartherGoesToTheNextScanLocationWithinTheScan) {
  const Scan scan{1000, 4200, 500};
  struct Case {
    int z, near, far;
  };
  for (const Case& c : {
           Case{2000, 1500, 2500},  // on a scan location: the neighbours
           Case{2100, 2000, 2500},  // between two: the two around it
           Case{4000, 3500, 4200},  // the last step is cut at the stop
           Case{1000, 1000, 1500},  // at the start nothing is nearer
           Case{4200, 4000, 4200},  // at the stop nothing is farther
           Case{5000, 4200, 4200},  // beyond the stop: to the stop
           Case{800, 1000, 1000},   // below the start: to the start
       }) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(StepNear(c.z, scan), c.near);
    EXPECT_EQ(StepFar(c.z, scan), c.far);
  }
}

// A step of 0 read from a file divides nothing by zero: it counts as 1.
TEST(ScanSteps, AStepBelowOneCountsAsOne) {
  EXPECT_EQ(StepNear(1005, {1000, 2000, 0}), 1004);
  EXPECT_EQ(StepFar(1005, {1000, 2000, -5}), 1006);
  Scan scan{100, 2000, 0};
  KeepScanInTable(scan, 1200, 3000);
  EXPECT_EQ(scan.step, 1);
  EXPECT_EQ(scan.start, 1201);
}

TEST(ScanSteps, TypedMillimetresAreRoundedToWholeSteps) {
  EXPECT_EQ(TypedSteps(12.344, 1000), 12344);
  EXPECT_EQ(TypedSteps(12.35, 1000), 12350);  // 12.35 is a hair below in binary
  EXPECT_EQ(TypedSteps(0.0149, 1000), 15);
  EXPECT_EQ(TypedSteps(1e12, 1000), 2147483647);
}

// The location field shows 0.01 mm: a target rounded beyond the table's
// calibration point stays at it.
TEST(ScanSteps, ATypedTargetStaysWithinTheTable) {
  EXPECT_EQ(WithinTable(12350, 0, 12346), 12346);
  EXPECT_EQ(WithinTable(-4, 0, 12346), 0);
  EXPECT_EQ(WithinTable(5000, 0, 12346), 5000);
  EXPECT_EQ(WithinTable(5000, 0, 0), 5000) << "no range known yet";
}

TEST(ScanSteps, TheScanIsKeptInsideTheTable) {
  Scan below{1000, 4200, 500};
  KeepScanInTable(below, 1200, 20000);
  EXPECT_EQ(below.start, 1500) << "the first multiple of the step above the near limit";
  EXPECT_EQ(below.stop, 4200);

  Scan beyond{1000, 25000, 500};
  KeepScanInTable(beyond, 0, 20000);
  EXPECT_EQ(beyond.stop, 20000);
  EXPECT_EQ(beyond.start, 1000);

  Scan reversed{9000, 4200, 500};
  KeepScanInTable(reversed, 0, 20000);
  EXPECT_EQ(reversed.start, 500) << "a start beyond the stop";
}

}  // namespace
}  // namespace morvane::m2_toolbar
