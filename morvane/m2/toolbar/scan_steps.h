// The arithmetic of the M² control bar's table commands, in motor steps.
//
// The scan locations are ZStart + k × ZStep. One step nearer goes to the scan
// location strictly below the table (never below ZStart; from beyond ZStop
// to ZStop); one step farther to the one strictly above (never beyond ZStop;
// from below ZStart to ZStart). A step below 1 (a hand-edited configuration)
// counts as 1.
//
//   int t = morvane::m2_toolbar::StepNear(2000, {1000, 4200, 500});   // 1500
#pragma once

namespace morvane::m2_toolbar {

struct Scan {
  int start;  // ZStart
  int stop;   // ZStop
  int step;   // ZStep
};

int StepNear(int z, const Scan& scan);
int StepFar(int z, const Scan& scan);

// A location typed in millimetres as steps: value × steps/mm + 0.5, toward zero.
int TypedSteps(double mm, int stepsMM);

// Where a typed target may send the table: within its near limit `zmin` and
// its calibration point `zcal` (when the range is known, zcal > zmin).
int WithinTable(int target, int zmin, int zcal);

// Keeps the scan inside the table after an initialisation: the stop within
// zmin..zcal, and a start below zmin or beyond the stop becomes the first
// multiple of the step above zmin.
void KeepScanInTable(Scan& scan, int zmin, int zcal);

}  // namespace morvane::m2_toolbar
