/*
 * Hands out a stateless factory; each call builds a new TVxDCall its caller owns.
 */
#include "morvane/driver/install.h"

#include <memory>

#include "morvane/driver/vxd_call.h"

namespace morvane::driver {

VxDCallMaker TVxDCallMaker() {
  return [](TConfig* config, HWND window) { return std::make_unique<TVxDCall>(config, window); };
}

}  // namespace morvane::driver
