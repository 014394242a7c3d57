// Synthetic mouse and keyboard input for tests, through the window core's
// SendInput: the input is routed as the user's would be (capture, the window
// under the pointer and its hit test, the focus window) and queued; pump
// afterwards (message_pump.h) to have it handled, by whatever loop runs.
//
//   testing_kit::Click(button);                 // its centre
//   testing_kit::PumpWaiting();
//   testing_kit::Type("42");
//   testing_kit::Press(VK_TAB, {VK_SHIFT});      // Shift+Tab
//
// Two presses within the double-click time on the same spot make a double
// click: tests that click one place twice advance a virtual clock between.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/win/kernel/windef.h"

namespace testing_kit {

// The left button pressed and released at a point (screen coordinates, or
// client coordinates of `hwnd`), or at the centre of the window's client area.
void ClickAt(POINT screen);
void Click(HWND hwnd, POINT client);
void Click(HWND hwnd);

// The pointer moved, the left button pressed (or released) where it is.
void MoveTo(HWND hwnd, POINT client);
void PressButton();
void ReleaseButton();

// A key pressed and released while the modifiers (VK_SHIFT, VK_CONTROL,
// VK_MENU) are held.
void Press(UINT virtual_key, std::initializer_list<UINT> modifiers = {});
// A key going down (again, as the keyboard repeats a key held down) or up.
void KeyDown(UINT virtual_key);
void KeyUp(UINT virtual_key);
// Letters, digits, space and a few marks typed as their keys (Shift for
// capitals).
void Type(std::string_view text);
// Any text typed as the display delivers it: each character by the display's
// text input, as WM_CHAR to the focus window (whatever the keyboard layout
// needs to make it: "+", ":", "\\" ...).
void TypeText(std::string_view text);

}  // namespace testing_kit
