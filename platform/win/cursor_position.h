// The pointer position in screen coordinates. The presenter keeps it current
// from the real pointer; every posted message carries it in MSG::pt, so code
// that reads a message later (a move loop) sees where the pointer was then.
// Headless, it is wherever SetCursorPos last put it (0, 0 at first).
#pragma once

#include <functional>

#include "platform/win/kernel/windef.h"

BOOL GetCursorPos(LPPOINT point);
// Moves the pointer: the presenter moves the real one.
BOOL SetCursorPos(int x, int y);

namespace winlayer {

// For the presenter: the pointer moved by the user (no warp is asked).
void NotePointerPosition(POINT point);

// Called by SetCursorPos with the new position (on the calling thread); null
// removes it.
void SetPointerWarpListener(std::function<void(POINT)> listener);

}  // namespace winlayer
