// The M2 results of a caustic fit: the fitted beam behind the lens
// (`Artificial`) and, through the lens, the laser's own beam (`Laser`).
//
// Inside, widths and positions are millimetres and divergences radians; the
// record receives widths in micrometres and divergences in milliradians
// (positions and Rayleigh lengths stay millimetres, the beam parameter product
// is mm x rad).
#pragma once

#include <optional>

#include "morvane/lib/dblgeom.h"
#include "morvane/caustic/caustic_frames.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_m2.h"

namespace morvane {

// Fills `results` from the fit parameters kx, ky ([1] W0, [2] divergence, [3]
// waist position; mm, rad) of a fit over `frames` frames. `measured_focal_width`
// is the focal-plane width measured on the focal frame (mm), when it is to be
// used instead of the fitted width at the focal length.
//
// Only the squares of W0 and the divergence enter the model, so the fit may end
// on negative values: their absolute values are used. A figure whose condition
// fails (a zero divergence, focal length, Rayleigh sum or denominator), or that
// would not be a finite number, is not written: it keeps its previous value,
// and figures derived from it are not written either. Artificial.M2 and
// Artificial.BPP are never written.
void FillM2Results(const double* kx, const double* ky, int frames, const M2Struct& m2, PixelScales scales,
                   const std::optional<TDblPoint>& measured_focal_width, M2ResultsStruct& results);

}  // namespace morvane
