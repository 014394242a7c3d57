// The stages of SetFrame and SetFrameArray that follow the computations of
// one frame: Gaussian fit, world-unit texts, monitor test
// and the caustic fit of a run. Until each is built it leaves its results as
// the reset gave them.
#include "components/display/results/results.h"

namespace components::display {

void TResults::ComputeGauss() {}
void TResults::WorldString(ResultsStruct* /*results*/, bool /*all*/) {}
void TResults::FalcMonitorCompute(TVCLFrame<int>* /*frame*/) {}
void TResults::M2RealTime(TVCLFrame<int>* /*frame*/) {}
bool TResults::M2Process(int /*frames*/, bool /*removeOutliers*/) { return false; }
void TResults::ClearM2Results() {}

}  // namespace components::display
