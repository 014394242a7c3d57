// The program's window icons, registered with the program's resources; each
// window takes its own by number (SetIcon).
#pragma once

#include "platform/win/kernel/windef.h"

namespace morvane::shell {

inline constexpr WORD kFrameIconId = 22100;
inline constexpr WORD kBeamIconId = 22101;
inline constexpr WORD kResultsIconId = 22103;
inline constexpr WORD kTiltRotateIconId = 22104;
inline constexpr WORD kPlotIconId = 22106;

void RegisterWindowIcons();

}  // namespace morvane::shell
