// The flat-top stage: the pixels of the aperture above a threshold, their
// power, area, flatness and uniformity, and the edge steepness between the
// 10 % and 90 % levels of the peak.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "components/display/results/results.h"

namespace components::display {
namespace {

constexpr std::int64_t kTophatBins = 131072;
constexpr double kPi = 3.141592653589793;

// The span of row y inside the frame's columns, empty when start > end.
std::pair<int, int> RowSpan(const int spans[][2], int y, int width) {
  return {std::max(spans[y][0], 0), std::min(spans[y][1], width - 1)};
}

}  // namespace

void TResults::ComputeTophat() {
  // The negated test also turns away a NaN total. Past this point the division by the total needs
  // no further guard.
  if (!(Results.ApertureTotal.Value > 0)) return;
  const PixelFrame f = Pixels();
  if (f.pixels == nullptr) return;

  // The other methods leave TophatThreshold as it stands, so a value set beforehand is used
  // unchanged.
  if (TophatMethod == tophat_method::kPeakFraction)
    TophatThreshold = Results.Peak.Value * TophatFraction;
  else if (TophatMethod == tophat_method::kLevel)
    TophatThreshold = TophatLevel * 128;
  const double peak = Results.Peak.Value;
  // Adding 0.5 before truncating rounds non-negative levels half up: 102.5 becomes 103. The pixel
  // tests are strict, so a pixel of exactly 103 is left out.
  const std::int64_t threshold = static_cast<std::int64_t>(std::trunc(TophatThreshold + 0.5));
  const std::int64_t level10 = static_cast<std::int64_t>(std::trunc(peak * 0.1 + 0.5));
  const std::int64_t level90 = static_cast<std::int64_t>(std::trunc(peak * 0.9 + 0.5));

  const int bits = CurrentHeader->PixelBits < 0 ? -CurrentHeader->PixelBits : CurrentHeader->PixelBits;
  // Above nine bits the shift keeps the top nine, so full scale spans 512 bins: 12 bits shift by 3
  // and 4095 lands in bin 511, 16 bits shift by 7 and 65535 lands there too.
  const int shift = bits + 7 > 16 ? std::min(bits - 9, 31) : 0;

  // Summed frames and negative thresholds put pixels outside the table:
  // they are counted everywhere but in the histogram.
  std::vector<std::int32_t> histogram(kTophatBins, 0);
  // Both start at the opposite extreme so that the first pixel above the threshold replaces them.
  std::int32_t highest = std::numeric_limits<std::int32_t>::min();
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
  std::int64_t count = 0, above10 = 0, above90 = 0;
  double sum = 0;
  for (int y = 0; y < f.height; ++y) {
    const auto [start, end] = RowSpan(Spans, y, f.width);
    const std::int32_t* row = f.Row(y);
    for (int x = start; x <= end; ++x) {
      const std::int32_t v = row[x];
      if (v > threshold) {
        const std::int64_t bin = v >> shift;
        if (bin >= 0 && bin < kTophatBins) ++histogram[static_cast<std::size_t>(bin)];
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
        ++count;
        sum += v;
      }
      if (v > level90) ++above90;
      if (v > level10) ++above10;
    }
  }

  std::int32_t modal = 0;
  // With no pixel above the threshold, highest is still negative, so last_bin falls below
  // first_bin and neither loop runs.
  const std::int64_t first_bin = std::max<std::int64_t>(lowest >> shift, 0);
  const std::int64_t last_bin = std::min<std::int64_t>(highest >> shift, kTophatBins - 1);
  for (std::int64_t b = first_bin; b <= last_bin; ++b) modal = std::max(modal, histogram[static_cast<std::size_t>(b)]);
  std::int64_t plateau = 0;
  // The plateau is the number of bins holding at least half the fullest bin's count, halved as an
  // integer: for a modal count of 101, bins with 50 or more.
  for (std::int64_t b = first_bin; b <= last_bin; ++b)
    if (histogram[static_cast<std::size_t>(b)] >= modal / 2) ++plateau;

  Results.EffectivePower.Value = sum;
  Results.FractionalPower.Value = sum / Results.ApertureTotal.Value;
  Results.CrossSectionalArea.Value = Results.Circular ? kPi / 4 * Results.Diameter.Value * Results.Diameter.Value
                                                      : kPi / 4 * Results.BeamWidthX.Value * Results.BeamWidthY.Value;
  Results.EffectiveIrradiationArea.Value = static_cast<double>(count);
  if (count > 0) Results.EffectiveAveragePower.Value = sum / static_cast<double>(count);
  if (highest > 0) Results.FlatnessFactor.Value = Results.EffectiveAveragePower.Value / highest;

  const double average = Results.EffectiveAveragePower.Value;
  double squares = 0;
  for (int y = 0; y < f.height; ++y) {
    const auto [start, end] = RowSpan(Spans, y, f.width);
    const std::int32_t* row = f.Row(y);
    for (int x = start; x <= end; ++x) {
      // The same test as in the first pass, so the squares cover exactly the pixels that made up
      // count and sum.
      if (row[x] <= threshold) continue;
      // Each deviation loses its fraction before squaring: 105 against an average of 100.7 gives
      // 4, adding 16.
      const double w = std::trunc(row[x] - average);
      squares += w * w;
    }
  }
  // A positive threshold rounds to 0 or more, so the counted pixels are at least 1 and the average
  // cannot be zero here.
  if (count > 0 && TophatThreshold > 0)
    Results.BeamUniformity.Value = std::sqrt(squares / static_cast<double>(count)) / average;
  if (highest > 0) Results.PlateauUniformity.Value = static_cast<double>(plateau * 128) / highest;
  // The share of the pixels above 10 % that do not reach above 90 %: with 400 and 300 pixels it is
  // 0.25, and a sharper edge brings it nearer 0.
  if (above10 > 0) Results.EdgeSteepness.Value = static_cast<double>(above10 - above90) / static_cast<double>(above10);
  Results.Min.Value = lowest;
  Results.Max.Value = highest;
}

}  // namespace components::display
