// Makes the configuration object build its driver access as a TVxDCall. The
// program's start-up calls this once, before the configuration object is
// built; outside camera-companion mode the configuration object then opens
// the driver while it is being built.
#pragma once

namespace morvane::driver {

void InstallVxDCallMaker();

}  // namespace morvane::driver
