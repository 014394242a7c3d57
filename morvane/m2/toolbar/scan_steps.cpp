/*
 * Computes table targets in motor steps without keeping state; scan divisions take their divisor
 * from Step, which is at least 1.
 */
#include "morvane/m2/toolbar/scan_steps.h"

#include <algorithm>
#include <cmath>

namespace morvane::m2_toolbar {
namespace {

int Step(const Scan& scan) { return std::max(scan.step, 1); }

}  // namespace

int StepNear(int z, const Scan& scan) {
  const int step = Step(scan);
  int t = scan.stop;
  if (z <= scan.stop) t = static_cast<int>(std::trunc(static_cast<double>(z - scan.start) / step)) * step + scan.start;
  if (z <= t) t = ((z - scan.start) / step - 1) * step + scan.start;
  return std::max(t, scan.start);
}

int StepFar(int z, const Scan& scan) {
  const int step = Step(scan);
  int t = scan.start;
  if (z >= scan.start) {
    t = static_cast<int>(std::trunc(static_cast<double>(z - scan.start) / step + 0.5)) * step + scan.start;
    // The nearest location may lie at or below z: 2100 rounds to 2000 and moves on to 2500, while
    // 2300 already rounds up to 2500.
    if (z >= t) t += step;
  }
  return std::min(t, scan.stop);
}

int TypedSteps(double mm, int stepsMM) {
  const double steps = std::trunc(mm * stepsMM + 0.5);
  // A text no table could reach still makes a target the table stops short of.
  return static_cast<int>(std::clamp(steps, -2147483647.0, 2147483647.0));
}

int WithinTable(int target, int zmin, int zcal) { return zcal > zmin ? std::clamp(target, zmin, zcal) : target; }

void KeepScanInTable(Scan& scan, int zmin, int zcal) {
  const int step = Step(scan);
  scan.step = step;
  if (scan.stop > zcal) scan.stop = zcal;
  if (scan.stop < zmin) scan.stop = zmin;
  // Runs after the stop is clamped, because the start is judged against it. With step 500 a zmin
  // of 1000 gives 1500, not 1000.
  if (scan.start < zmin || scan.start > scan.stop) scan.start = (zmin / step + 1) * step;
}

}  // namespace morvane::m2_toolbar
