#include "morvane/measure/quant.h"

#include <algorithm>
#include <cmath>

namespace morvane {

bool ClipFromPeak(const ComputationsStruct& comp) {
  const int method = comp.BeamWidthMethod;
  return method == beam_width::kPercentPeak ||
         (comp.Tophat && method >= beam_width::kFourSigma && method <= beam_width::kKnifeEdge);
}

void Quant(const FrameView& frame, int shift, POINT peak, POINT valley, FrameSums& sums, const ComputationsStruct& comp,
           int draw_shape, std::int32_t z_location, ResultsStruct& results, LevelMarks& marks) {
  ResultsStruct::QuantStruct q{};
  const double count_scale = std::ldexp(1.0, -frame.pixel_bits_fraction);
  const int peak_value = frame.At(peak.x, peak.y);
  const int valley_value = frame.At(valley.x, valley.y);
  q.Peak = peak_value * count_scale;
  q.Valley = valley_value * count_scale;
  q.PeakLoc = TDblPoint(peak.x, peak.y);
  const int peak_level = peak_value >> shift;
  const int valley_level = valley_value >> shift;

  // The energy of the levels from the valley to the peak is that of every
  // aperture pixel: the sum of the row sums. Level sums are exact in 64 bits:
  // |v| <= 2^15 and at most 2^22 pixels, whose coordinates are below 2^11.
  const double E = static_cast<double>(sums.aperture_total());

  const int method = comp.BeamWidthMethod;
  int clip = peak_level + 1;
  if (ClipFromPeak(comp)) {
    // Peak times percent, then the hundredth: 100 x 29 % gives 29, where
    // 100 x 0.29 rounds down to 28.999....
    clip = TruncateToInt(method == beam_width::kPercentPeak ? peak_level * comp.ClipHigh * 0.01 + 1.0
                                                            : peak_level * 0.8 + 1.0);
  } else {
    const double target = method == beam_width::kPercentEnergy ? E * comp.ClipHigh * 0.01 : E * 0.865;
    clip = sums.ClipForEnergy(frame, peak_level, valley_level, target);
  }

  // The pixels of the levels from the clip (never below the valley) to the
  // peak: sums of n, v, v x and v y.
  const ClipSums selected = sums.SumFrom(frame, std::max(clip, valley_level), comp.Ellip);
  const std::int64_t n = selected.n, es = selected.e, sx = selected.sx, sy = selected.sy;
  results.Tophat.Whole.EffectiveArea = static_cast<double>(n);
  if (es > 0) {
    q.Centroid =
        TDblPoint(static_cast<double>(sx) / static_cast<double>(es), static_cast<double>(sy) / static_cast<double>(es));
  } else {
    q.Centroid = TDblPoint(0.0, 0.0);
  }

  const double s = std::ldexp(1.0, frame.pixel_bits_fraction - shift);
  q.ApertureTotal = E / s;
  q.FrameTotal = results.Quant.FrameTotal / s;
  if (q.FrameTotal == 0.0) {
    q.ApertureFrac = 1.0;
  } else {
    const double inside = draw_shape != 0 ? q.ApertureTotal : (static_cast<double>(es) / s);
    q.ApertureFrac = std::clamp(inside / q.FrameTotal, 0.0, 1.0);
  }
  q.ZLocation = z_location;
  results.Quant = q;
  marks.Peak = peak_level;
  marks.Clip = clip;
}

}  // namespace morvane
