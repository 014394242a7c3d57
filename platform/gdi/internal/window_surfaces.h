// The backing surfaces of top-level windows, the windows whose frames need
// painting, and the window DCs handed out. Kept in step with the windows by a
// window observer.
#pragma once

#include <memory>

#include "platform/gdi/device_context.h"
#include "platform/gdi/surface32.h"
#include "platform/win/kernel/windef.h"

namespace gdi::internal {

enum class DcArea { kClient, kWindow };

// The top-level window above `hwnd` (itself when it is one).
HWND TopLevelOf(HWND hwnd);

// Where a DC of `hwnd` draws, and what it must leave alone (clipped children
// and siblings); `update` (client coordinates) narrows it further. False for
// an unknown window.
bool WindowTarget(HWND hwnd, DcArea area, const RECT* update, SurfaceTarget& target, std::vector<RECT>& excluded);

// Frames that need painting.
void MarkFrameDirty(HWND hwnd);
// Whether the window's frame needed painting (the mark is taken).
bool TakeFrameDirty(HWND hwnd);

// Child windows whose caption shows inactive; Set returns whether it changed.
bool SetCaptionInactive(HWND hwnd, bool inactive);
bool IsCaptionInactive(HWND hwnd);

// Window DCs: remembered until released.
HDC MakeWindowDC(HWND hwnd, DcArea area, const RECT* update);
// Frees the DC and reports damage; false when it is no window DC of `hwnd`.
bool ReleaseWindowDC(HWND hwnd, HDC dc);
HWND WindowOfDC(HDC dc);
// A DC of the display for GetDC(null), freed by ReleaseDC(null, dc).
HDC MakeScreenDC();

}  // namespace gdi::internal
