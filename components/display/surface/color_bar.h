// The colour-bar legend of the surface panel: which values it lists, top to
// bottom, and the palette entry each is written in. The top lines name the
// saturation level; below them one line per band of the display table's
// ramp, counting down to the scale base.
#pragma once

#include <cstdint>
#include <vector>

namespace components::display {

struct LegendLine {
  std::int64_t value;
  int entry;
  bool operator==(const LegendLine&) const = default;
};

struct LegendInputs {
  int pixel_bits;     // the frame header's PixelBits
  int display_scale;  // the view's
  int scale_base;     // the view's
  int ac;             // the frame header's AC
};

std::vector<LegendLine> ColorBarLegend(const LegendInputs& in);
// Letters X in a label: one, and one more per power of ten below 2^bits.
int LegendLabelLetters(int pixel_bits);

}  // namespace components::display
