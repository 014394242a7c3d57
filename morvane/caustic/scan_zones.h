// What the M2 runs share about stepping the table through the zones of a
// scan: the step each zone asks for and the flag of the frame taken at the
// lens's focal length.
//
//   step = morvane::m2::StepForZone(zone, m2.ZStep, step);
#pragma once

namespace morvane::m2 {

// The frame flag of the position at the lens's focal length.
inline constexpr int kFocalPointFlag = 8;

// The step at `zone`: the setting's step at zones 1 and 4, half of it (cut
// to whole steps) at zones 2 and 3, twice it at zone 5, and `current` at any
// other zone. Never below 1 step, so the scan always moves on.
int StepForZone(int zone, int settingStep, int current);

}  // namespace morvane::m2
