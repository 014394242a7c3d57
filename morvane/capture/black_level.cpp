/*
 * Derives the black-level DAC's range, direction and start from the board model, and the
 * dark-frame limits from the pixel depth, doubling the 8-bit limit for each further bit.
 */
#include "morvane/capture/black_level.h"

#include <algorithm>
#include <cstdlib>

namespace morvane::capture {
namespace {

// Bits above 8 of the camera's pixel depth; none for a shallower camera.
int ExtraBits(int pixel_bits) { return std::clamp(std::abs(pixel_bits) - 8, 0, 16); }

}  // namespace

int BlackDac::Brighter(int black, int steps) const { return std::clamp(black + dir * steps, low, high); }

BlackDac BlackDacOf(const MiscStruct& misc) {
  if (morvane::Is700Series(misc.FrameGrabberModel)) {
    constexpr int kLow = 512, kHigh = 16383;
    // A stored level below the range, such as 300, starts the walk at 512.
    return BlackDac{kLow, kHigh, -1, std::clamp(int{misc.CameraBlack}, kLow, kHigh)};
  }
  return BlackDac{};
}

double MarginCounts(int pixel_bits) { return 2 << ExtraBits(pixel_bits); }

double BeamSpreadCounts(int pixel_bits) { return 32 << ExtraBits(pixel_bits); }

}  // namespace morvane::capture
