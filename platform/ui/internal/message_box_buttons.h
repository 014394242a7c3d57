// The buttons of each MB_* button set, left to right.
#pragma once

#include <span>

#include "platform/win/kernel/windef.h"

namespace ui::internal {

// Empty for a set that does not exist.
std::span<const int> MessageBoxButtons(UINT flags);

}  // namespace ui::internal
