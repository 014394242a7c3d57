// The driver-access maker that builds a TVxDCall. The program's start-up puts
// it into the neighbours it installs, before the configuration object is
// built; outside camera-companion mode the configuration object then opens
// the driver while it is being built.
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::driver {

VxDCallMaker TVxDCallMaker();

}  // namespace morvane::driver
