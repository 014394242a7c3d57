// The units maker that builds a TUnits. The program's start-up puts it into
// the neighbours it installs, before the configuration object is built, and
// registers kUnitStrings with the program's texts.
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::results {

UnitsMaker TUnitsMaker();

}  // namespace morvane::results
