// System metrics. Without a display the screen is a fixed 1280 x 1024 pixels;
// a presenter that shows windows on a real display sets the real size through
// winlayer::SetScreenSize when it starts.
#pragma once

#include "platform/win/kernel/windef.h"

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// The screen width or height in pixels; 0 for any other index.
int GetSystemMetrics(int index);

namespace winlayer {

inline constexpr int kHeadlessScreenWidth = 1280;
inline constexpr int kHeadlessScreenHeight = 1024;

// Sets the size GetSystemMetrics reports (thread-safe).
void SetScreenSize(int width, int height);

}  // namespace winlayer
