// Top-hat analysis: how flat a flat-top beam is. Statistics (mean, standard
// deviation, relative deviation, minimum, maximum) of the pixel values in
// counts over the pixels at or above the clip level (tophat_method::kAboveClip),
// over the whole aperture (kAperture), or along and across the drawn
// aperture's axis through its centre (kLines); the effective diameter of the area above the clip level; and a
// flatness factor from the energy above each level (1 for a perfect top hat,
// about 0.5 for a cone or a Gaussian).
#pragma once

#include <cstdint>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_sums.h"
#include "morvane/measure/frame_view.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_acquisition.h"

namespace morvane {

// Statistics of a set of values as the top hat reports them.
struct ValueStatistics {
  double Mean, StdDev, SDMean, Min, Max;
};
// n values, their sum and sum of squares, minimum and maximum (32767 and
// -32768 for an empty set).
ValueStatistics TophatStatistics(std::int64_t n, double sum, double sum_squares, double min, double max);

// Writes results.Tophat (Whole, or Major and Minor for method 2; the effective
// diameter and the factor in Whole for every method) when the aperture is not
// empty. Reads results.Quant (Peak, Valley, ApertureTotal) and
// results.Tophat.Whole.EffectiveArea; `clip` is the clip level of Quant and
// `drawn` the drawn aperture (centre and angle of method 2).
void Tophat(const FrameView& frame, int shift, FrameSums& sums, int clip, int tophat_method,
            const ApertureStruct& drawn, ResultsStruct& results);

}  // namespace morvane
