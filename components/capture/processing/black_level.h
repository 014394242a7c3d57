// The black-level search of a baseline calibration on a genlocked board:
// a halving search for the level where the darkest pixel just reaches zero,
// then a walk down until it does and a walk up until it sits 2^B above.
// The level never leaves the board's scale (0..511, or 0..16,383 on the
// second generation), since a level beyond it is read back as another scale.
//
//   int level = BlackLevelSearch(false, 256, 8, [&](int l) { return CaptureValley(l); });
#pragma once

#include <functional>

namespace components::capture {

inline constexpr int kBlackMax9 = 511;
inline constexpr int kBlackMax14 = 16383;

// capture takes one calibration capture at black level L and returns the
// frame's Valley. bits is B, the depth of the calibration frame.
int BlackLevelSearch(bool gen2, int start, int bits, const std::function<double(int level)>& capture);

// The check before a calibration: a blocked beam spreads its frame by at
// most 2^(|PixelBits| + 4); the reference has drifted when the blocked
// frame's mean m leaves −σ/k_ .. σ/k (σ the reference's deviation).
bool BeamBlocked(double peak, double valley, int pixel_bits);
bool ReferenceDrifted(double mean, double sigma, double k, double k_);

}  // namespace components::capture
