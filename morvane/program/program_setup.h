// What the program morvane installs before its entry routine runs: the
// program's texts, menus and dialog templates, and the one set of Morvane's
// neighbours (units, progress window, driver access, settings dialogs, window
// handles, the MDI client). The display test of the MDI client runs the same
// program in its own process with the same set.
//
//   morvane::program::RegisterProgram();
//   morvane::InstallNeighbours(morvane::program::ProgramNeighbours());
//   return OwlMain(argc, argv);
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::program {

void RegisterProgram();
Neighbours ProgramNeighbours();

}  // namespace morvane::program
