/*
 * Derives peak, valley, totals, clip level and centroid from the aperture's per-level sums,
 * reading only the peak and valley pixels from the frame. The total energy comes first, since the
 * energy methods search down from the peak for a share of it; the levels from the clip up then
 * give the centroid. The caller's results.Quant.FrameTotal has to be read before the record is
 * replaced at the end.
 */
#include "morvane/measure/quant.h"

#include <algorithm>
#include <cmath>

namespace morvane {

void Quant(const FrameView& frame, int shift, POINT peak, POINT valley, const tagSumStruct* sums,
           const ComputationsStruct& comp, int draw_shape, std::int32_t z_location, ResultsStruct& results,
           LevelMarks& marks) {
  ResultsStruct::QuantStruct q{};
  const double count_scale = std::ldexp(1.0, -frame.pixel_bits_fraction);
  const int peak_value = frame.At(peak.x, peak.y);
  const int valley_value = frame.At(valley.x, valley.y);
  q.Peak = peak_value * count_scale;
  q.Valley = valley_value * count_scale;
  q.PeakLoc = TDblPoint(peak.x, peak.y);
  const int peak_level = peak_value >> shift;
  const int valley_level = valley_value >> shift;
  const tagSumStruct* table = sums + kLevelOffset;

  // Level sums are exact in 64 bits: |v| <= 2^15 and at most 2^22 pixels,
  // whose coordinates are below 2^11.
  std::int64_t energy = 0;
  for (int v = valley_level; v <= peak_level; ++v) energy += std::int64_t{v} * table[v].Count;
  const double E = static_cast<double>(energy);

  const int method = comp.BeamWidthMethod;
  const bool peak_fraction = method == beam_width::kPercentPeak ||
                             (comp.Tophat && method >= beam_width::kFourSigma && method <= beam_width::kKnifeEdge);
  // One above the peak selects no level, which is what remains if the energy search below takes
  // nothing because its target is zero or negative.
  int clip = peak_level + 1;
  if (peak_fraction) {
    // Peak times percent, then the hundredth: 100 x 29 % gives 29, where
    // 100 x 0.29 rounds down to 28.999....
    clip = TruncateToInt(method == beam_width::kPercentPeak ? peak_level * comp.ClipHigh * 0.01 + 1.0
                                                            : peak_level * 0.8 + 1.0);
  } else {
    const double target = method == beam_width::kPercentEnergy ? E * comp.ClipHigh * 0.01 : E * 0.865;
    double taken = 0.0;
    // The level that reaches the target is taken whole. With 2 pixels at level 10, 5 at 9 and 10
    // at 1, E is 75 and the default target 64.875; level 10 gives 20, level 9 brings it to 65, and
    // clip stays at 9.
    for (int v = peak_level; v >= valley_level && taken < target; --v) {
      taken += static_cast<double>(std::int64_t{v} * table[v].Count);
      clip = v;
    }
  }

  // No aperture pixel lies below the valley level.
  std::int64_t n = 0, es = 0, sx = 0, sy = 0;
  for (int v = std::max(clip, valley_level); v <= peak_level; ++v) {
    const tagSumStruct& e = table[v];
    n += e.Count;
    es += std::int64_t{v} * e.Count;
    // X and Y are coordinate sums over a level's pixels, so one product per level weights them
    // all.
    sx += std::int64_t{v} * static_cast<std::int64_t>(e.X);
    sy += std::int64_t{v} * static_cast<std::int64_t>(e.Y);
  }
  results.Tophat.Whole.EffectiveArea = static_cast<double>(n);
  // A sum of zero or less, from no pixels or from levels at or below zero, cannot serve as a
  // divisor.
  if (es > 0) {
    q.Centroid =
        TDblPoint(static_cast<double>(sx) / static_cast<double>(es), static_cast<double>(sy) / static_cast<double>(es));
  } else {
    q.Centroid = TDblPoint(0.0, 0.0);
  }

  // Levels per count: with 4 fraction bits and a shift of 1, s is 8, so 800 in levels becomes 100
  // counts.
  const double s = std::ldexp(1.0, frame.pixel_bits_fraction - shift);
  q.ApertureTotal = E / s;
  q.FrameTotal = results.Quant.FrameTotal / s;
  if (q.FrameTotal == 0.0) {
    q.ApertureFrac = 1.0;
  } else {
    // Without a drawn aperture only the energy from the clip level up counts as inside.
    const double inside = draw_shape != 0 ? q.ApertureTotal : (static_cast<double>(es) / s);
    // Negative pixels can make the frame total smaller than the part inside: 120 of 100 is held to
    // 1.
    q.ApertureFrac = std::clamp(inside / q.FrameTotal, 0.0, 1.0);
  }
  q.ZLocation = z_location;
  // This clears the widths, so a stage that sets them must run afterwards.
  results.Quant = q;
  marks.Peak = peak_level;
  marks.Clip = clip;
}

}  // namespace morvane
