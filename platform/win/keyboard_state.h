// The keyboard and mouse-button state: which virtual keys are down and the
// toggle of Caps Lock. The presenter keeps it from the real input (mouse
// buttons are VK_LBUTTON, VK_RBUTTON, VK_MBUTTON); headless, tests set it.
#pragma once

#include "platform/win/message.h"

// High bit (the result is negative) when the key is down; low bit when the key
// is toggled (Caps Lock on).
SHORT GetKeyState(int virtual_key);
SHORT GetAsyncKeyState(int virtual_key);

namespace winlayer {

// Records a key going down or up; a Caps Lock press flips its toggle.
void SetKeyDown(UINT virtual_key, bool down);
bool IsKeyDown(UINT virtual_key);

// The MK_* flags of mouse messages from the state: buttons, Shift, Ctrl.
WPARAM MouseKeyFlags();

}  // namespace winlayer
