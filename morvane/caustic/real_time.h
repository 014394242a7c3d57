// Real-time divergence and M2 from one frame taken at the lens's focal plane,
// scaled from the last complete caustic fit.
#pragma once

#include "morvane/caustic/caustic_frames.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_m2.h"

namespace morvane {

// Sets results.DivergenceRealTime (mrad) = 1000 x the frame's width (mm) / the
// focal length (mm), and results.M2RealTime = that divergence^2 x Laser.M2 /
// Laser.Divergence^2 of the last fit, per axis. 0 marks a figure that cannot be
// formed: both figures without a focal length, the M2 without a fitted laser
// divergence, and any figure that would not be a finite number. No other field
// is touched.
void M2RealTime(const ResultsStruct::QuantStruct& quant, const M2Struct& m2, PixelScales scales,
                M2ResultsStruct& results);

}  // namespace morvane
