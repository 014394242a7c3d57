/*
 * Computes each entry in double precision and narrows it to 16 bits last.
 */
#include "morvane/process/gamma_table.h"

#include <algorithm>
#include <cmath>

namespace morvane::process {

void FillGammaTable(std::int16_t* centre, double gamma) {
  const double g = 1.0 / gamma;
  const bool usable = std::isfinite(g) && g > 0.0;
  for (int i = -kGammaCentre; i < kGammaCentre; ++i) {
    if (!usable) {
      centre[i] = static_cast<std::int16_t>(i);
      continue;
    }
    const double magnitude = 32768.0 * std::pow(std::abs(i) / 32768.0, g);
    const double value = std::trunc(i < 0 ? -magnitude : magnitude);
    // With a huge gamma pow rounds to 1, and index 32767 would give 32768 without the clamp.
    centre[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
  }
}

}  // namespace morvane::process
