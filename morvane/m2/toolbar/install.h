// The M² control bar's part of Morvane's neighbours: the maker the main frame
// calls for its bar. The bar's texts go into the program's string table with
// the others (kToolbarStrings, glyphs.h).
//
//   morvane::Neighbours neighbours;
//   neighbours.make_m2_toolbar = morvane::m2_toolbar::TM2ToolbarMaker();
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::m2_toolbar {

// A maker of TM2Toolbar for the main frame (horizontal, with a gadget-window
// font of 10 points, the program's module); registers the bar's button
// pictures with the program's module.
M2ToolbarMaker TM2ToolbarMaker();

}  // namespace morvane::m2_toolbar
