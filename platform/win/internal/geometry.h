// Geometry helpers shared by creation, showing and moving windows.
#pragma once

#include "platform/win/internal/window_table.h"

namespace winlayer::internal {

// The window rectangle a new window starts with, CW_USEDEFAULT resolved.
RECT InitialRect(DWORD style, int x, int y, int width, int height);

// With the user lock held: what WM_SIZE and WM_MOVE carry for the window now.
WPARAM SizeTypeLocked(const WindowObject& window);
LPARAM ClientSizeParamLocked(const WindowObject& window);
LPARAM ClientOriginParamLocked(const WindowObject& window);

// With the user lock held: the screen position of the client area's origin.
POINT ClientOriginOnScreenLocked(const WindowObject& window);

// Moves/sizes the window to `rect` and sets its WS_MINIMIZE/WS_MAXIMIZE bits to
// `state_bits`, then sends WM_MOVE when the client origin moved and WM_SIZE
// when the client size or the size type changed, and invalidates the client
// area after a size change when asked to.
enum class Redraw { kNo, kYes };
void PlaceWindow(HWND hwnd, const RECT& rect, DWORD state_bits, Redraw redraw);

}  // namespace winlayer::internal
