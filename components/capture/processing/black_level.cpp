/*
 * Finds a black level by repeated captures through the caller's callback, and judges from a
 * frame's figures whether the beam is blocked or the reference has moved. The search sees the
 * hardware only through the valley each capture returns.
 */
#include "components/capture/processing/black_level.h"

#include <algorithm>
#include <cmath>

namespace components::capture {

int BlackLevelSearch(bool gen2, int start, int bits, const std::function<double(int level)>& capture) {
  const int top = gen2 ? kBlackMax14 : kBlackMax9;
  // The direction that brightens the image: on gen2 a higher level darkens it, so the sign flips.
  const int d = gen2 ? -1 : 1;
  int level = std::clamp(start, 0, top);
  auto move = [&](int by) { level = std::clamp(level + by, 0, top); };

  // From 256 the steps run 128, 64 and so on to 2.
  for (int s = level / 2; s > 1; s /= 2) {
    const double valley = capture(level);
    move(valley > 0 ? -d * s : d * s);
  }

  const int s = gen2 ? 10 : 1;
  // Walk down (the image darker) until the valley reaches zero.
  const int down_end = gen2 ? top : 0;
  while (level != down_end) {
    move(-d * s);
    if (capture(level) <= 0) break;
  }
  // Walk up until the valley is 2^B above zero.
  const int up_end = gen2 ? 0 : top;
  // With 8 bits the valley must reach 256.
  const double floor = std::ldexp(1.0, std::clamp(bits, 0, 30));
  while (level != up_end) {
    move(d * s);
    if (floor <= capture(level)) break;
  }
  return level;
}

bool BeamBlocked(double peak, double valley, int pixel_bits) {
  const int b = std::clamp(pixel_bits < 0 ? -pixel_bits : pixel_bits, 0, 26);
  return peak - valley <= std::ldexp(1.0, b + 4);
}

bool ReferenceDrifted(double mean, double sigma, double k, double k_) { return mean > sigma / k || mean < -sigma / k_; }

}  // namespace components::capture
