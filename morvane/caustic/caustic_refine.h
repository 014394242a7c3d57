// The caustic fit's Levenberg-Marquardt refinement, shared with the display
// library (numeric/caustic.h).
#pragma once

#include "numeric/caustic.h"

namespace morvane {
using numeric::FitWeighting;
using numeric::kMaxFitPoints;
using numeric::m2fit;
using numeric::m2func;
using numeric::mrqcof;
using numeric::mrqmin;
using numeric::MrqminState;
}  // namespace morvane
