#include "morvane/driver/install.h"

#include <memory>

#include "morvane/config_makers.h"
#include "morvane/driver/vxd_call.h"

namespace morvane::driver {

void InstallVxDCallMaker() {
  SetVxDCallMaker([](TConfig* config, HWND window) { return std::make_unique<TVxDCall>(config, window); });
}

}  // namespace morvane::driver
