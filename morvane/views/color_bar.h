// The labels of the colour bar: the top of the shown intensity range, the
// saturation level of the display look-up table, and sixteen band values, each
// with the palette entry of the colour it names. The beam windows draw them in
// a column at the top right of their picture.
#pragma once

#include <string>
#include <vector>

namespace morvane::views {

struct ColorBarLabel {
  std::string text;
  int palette_index;
};

struct ColorBarRequest {
  int max_pixel = 256;        // 2^pixel bits of the shown frame
  int ac = 0;                 // the frame's calibration level (AC); 0 when not positive
  int scale_base = 0;         // the lowest displayed pixel value
  int scale = 0;              // Display.Scale
  double energy_of_beam = 0;  // ComputationsStruct.EnergyOfBeam: 0 labels in counts
  double density_conv = 1;    // ComputationsStruct.DensityConv
  int palette_base = 10;
};

std::vector<ColorBarLabel> ColorBarLabels(const ColorBarRequest& request);

}  // namespace morvane::views
