// The program's cursors of the beam views (hover and drag shapes over the
// cursor, cross-hair and aperture handles, the pan and the tilt/rotate drag),
// drawn here and registered for the program's module on first use.
#pragma once

#include "platform/win/kernel/windef.h"

namespace morvane::views {

// The cursor `id` of the program's own (12200-12211, 12241, 12250), or the
// arrow for 0; registers the pictures on first use.
HCURSOR ViewCursor(int id);

// Makes ViewCursor(id) the shown cursor.
void ShowViewCursor(int id);

}  // namespace morvane::views
