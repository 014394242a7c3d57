// The display's 256-entry system palette and its 20 static colours.
#pragma once

#include <array>
#include <vector>

#include "platform/gdi/palette.h"

namespace gdi::internal {

// Entries 0-9 then 246-255 of the system palette.
const std::array<PALETTEENTRY, 20>& StaticColours();

// A copy of the system palette as it stands.
std::array<PALETTEENTRY, 256> SystemPalette();

// Places a foreground palette into the free entries; true when an entry changed.
bool RealizeIntoSystemPalette(const std::vector<PALETTEENTRY>& entries);

// Tells the listener (gdi::SetSystemPaletteListener) that `dc` changed it.
void NotifySystemPaletteChanged(HDC dc);

}  // namespace gdi::internal
