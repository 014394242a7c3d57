/*
 * Scales the width of a single frame into a divergence and an M2, using the laser figures already
 * in the results. A fit has to fill those first; while the fitted divergence is 0, the M2 comes
 * out as 0.
 */
#include "morvane/caustic/real_time.h"

#include <cmath>

namespace morvane {
namespace {

double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// One axis: the divergence of `width` (mm) and its M2 against the fit's.
void RealTimeAxis(double width, double f, double fitted_m2, double fitted_divergence, double& divergence, double& m2) {
  if (f == 0.0) {
    divergence = 0.0;
    m2 = 0.0;
    return;
  }
  // A 1.6 mm width at a focal length of 320 mm gives 5 mrad.
  divergence = FiniteOrZero(1000.0 * width / f);
  // Both divergences are in milliradians, so the units cancel: 5 against a fitted 4 turns an M2 of
  // 1.5 into 25 x 1.5 / 16, about 2.34.
  m2 = fitted_divergence != 0.0
           ? FiniteOrZero(divergence * divergence * fitted_m2 / (fitted_divergence * fitted_divergence))
           : 0.0;
}

}  // namespace

void M2RealTime(const ResultsStruct::QuantStruct& quant, const M2Struct& m2, PixelScales scales,
                M2ResultsStruct& results) {
  const double f = m2.StepsMM != 0 ? double(m2.FocalLength) / m2.StepsMM : 0.0;
  double divergence_x = 0.0, divergence_y = 0.0, m2_x = 0.0, m2_y = 0.0;
  RealTimeAxis(quant.BeamWidth.x * scales.sx, f, results.Laser.M2.x, results.Laser.Divergence.x, divergence_x, m2_x);
  RealTimeAxis(quant.BeamWidth.y * scales.sy, f, results.Laser.M2.y, results.Laser.Divergence.y, divergence_y, m2_y);
  results.DivergenceRealTime = TDblPoint(divergence_x, divergence_y);
  results.M2RealTime = TDblPoint(m2_x, m2_y);
}

}  // namespace morvane
