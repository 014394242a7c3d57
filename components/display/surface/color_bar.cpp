#include "components/display/surface/color_bar.h"

#include <algorithm>

#include "components/display/palette/palette_map.h"

namespace components::display {
namespace {

constexpr int kBandEntryStep = 8;
constexpr int kLimitEntry = 138;

// |PixelBits|, 8 for a header that names none, and never more than fits.
int Bits(int pixel_bits) {
  const int bits = pixel_bits < 0 ? -pixel_bits : pixel_bits;
  return bits == 0 ? 8 : std::min(bits, 31);
}

}  // namespace

int LegendLabelLetters(int pixel_bits) {
  const std::int64_t n = std::int64_t{1} << Bits(pixel_bits);
  int letters = 1;
  for (std::int64_t p = 1; p < n; p *= 10) ++letters;
  return letters;
}

std::vector<LegendLine> ColorBarLegend(const LegendInputs& in) {
  std::vector<LegendLine> lines;
  const std::int64_t n = std::int64_t{1} << Bits(in.pixel_bits);
  const int scale = std::clamp(in.display_scale, 0, 62);
  const std::int64_t d = n >> scale;
  // Below 16 levels a step of d/16 is 0 and the band search would never end.
  const std::int64_t step = std::max<std::int64_t>(1, d / 16);
  const std::int64_t a = std::max(in.ac, 0);
  const std::int64_t base = in.scale_base;

  std::int64_t t, u;
  if (scale > 0) {
    if (n - a - 1 < base + d) lines.push_back({n - a - 1, kSaturationEntry});
    const std::int64_t f = n - n / 64 - a;
    if (f < base + d) {
      lines.push_back({f, kSaturationEntry});
      t = f;
      u = f + 1;
    } else {
      lines.push_back({base + d - 1, kLimitEntry});
      t = base + d;
      u = t + 1;
    }
  } else {
    t = base + d - (a >> scale) - 1;
    u = base + d - d / 64 - (a >> scale);
    lines.push_back({t, kSaturationEntry});
    lines.push_back({u, kSaturationEntry});
  }

  // The first band at or above t, found without walking; bands past the
  // sixteenth have no ramp colour left.
  const std::int64_t top = t > base ? base + (t - base + step - 1) / step * step : base;
  const std::int64_t highest = std::min(top - step, base + 15 * step);
  for (std::int64_t v = highest; v >= base; v -= step) {
    const std::int64_t k = (v - base) / step;
    const int entry = static_cast<int>(std::min<std::int64_t>(kRampEntry + kBandEntryStep * k, kLimitEntry));
    if (v < u) lines.push_back({v, entry});
  }
  return lines;
}

}  // namespace components::display
