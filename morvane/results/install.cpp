/*
 * Returns a stateless factory; each call builds a separate TUnits around the given config.
 */
#include "morvane/results/install.h"

#include <memory>

#include "morvane/results/units.h"

namespace morvane::results {

UnitsMaker TUnitsMaker() {
  return [](TConfig* config) { return std::make_unique<TUnits>(config); };
}

}  // namespace morvane::results
