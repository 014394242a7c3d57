// The caustic fit of an M2 run: fits w(z) = sqrt(W0^2 + T^2 (z - z0)^2) to the
// widths of the run's frames against their table positions, separately for x
// and y (a linear start, then Levenberg-Marquardt), measures the scatter about
// the fit, removes outlying frames on request and fills the M2 results.
//
// The computations object owns one CausticFit and calls it with the frame
// store, the M2 settings and the camera's pixel scales:
//
//   morvane::CausticRun run{frames, config->GetM2(), morvane::CausticPixelScales(camera, resolution)};
//   if (fit.M2Process(run, n, /*removeOutliers=*/false, m2_results)) ...
//
// The fit parameters and the scatter stay until the next fit replaces them;
// outlier removal leaves its `Exclude` marks in the frame headers.
#pragma once

#include "morvane/lib/dblgeom.h"
#include "morvane/caustic/caustic_frames.h"
#include "morvane/records/results_records.h"

namespace morvane {

class CausticFit {
 public:
  // Rereads the fit's registry settings, fits frames 1..frames (with outlier
  // removal when asked) and fills `results`. False, with nothing changed,
  // when fewer than 5 frames are given or fewer than 5 take part.
  bool M2Process(CausticRun& run, int frames, bool removeOutliers, M2ResultsStruct& results);

  // Fits both axes (x first) into kx and ky. False, with nothing changed, when
  // frames < 5, fewer than 5 frames take part, or the fit does not end on
  // finite parameters.
  bool M2Calculation(CausticRun& run, int frames);

  // ArtificialSigma from the current kx and ky over the frames that take part
  // (left as it is with fewer than two).
  void M2Sigma(CausticRun& run, int frames);

  // Excludes the frame farthest from the fit when that lowers the scatter of
  // either axis by more than SigmaChange, and repeats; at most five frames
  // (`removed` counts those already removed). Writes its decisions to the
  // diagnostic log. Always true.
  bool M2OutlierRemover(CausticRun& run, int frames, int removed);

  // Fit parameters, indexed from 1: [1] W0 (mm), [2] full divergence (rad),
  // [3] waist position (mm).
  double kx[4] = {};
  double ky[4] = {};
  TDblPoint ArtificialSigma{0.0, 0.0};  // scatter of the widths about the fit, micrometres
  double SigmaChange = 0.17;            // outlier threshold: relative fall of the scatter
  bool FWeightedM2Fit = false;          // fit relative instead of absolute residuals
};

}  // namespace morvane
