// The palette files of our own that the program folder's "Palette" folder
// holds: a colour ramp and grey, yellow and green ramps, for the 2-D view and
// the solid and wire-frame 3-D views, each with the fixed entries the views,
// the plot and the panel use.
#pragma once

#include <string>
#include <vector>

#include "components/display/palette/palette_map.h"

namespace components::display {

struct PaletteDesign {
  std::string FileName;
  LogPal Palette;
};

std::vector<PaletteDesign> PaletteDesigns();

}  // namespace components::display
