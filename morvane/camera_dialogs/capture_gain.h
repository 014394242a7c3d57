// The board's gain value of a video gain factor: the board's values for the
// factors 1 and 4 (from its identification) are joined by a straight line,
// the step truncated toward zero, the result held to the board's 0..511.
#pragma once

#include <cstdint>

namespace camera_dialogs {

std::int32_t BoardGain(double factor, std::int32_t gain1, std::int32_t gain4);

}  // namespace camera_dialogs
