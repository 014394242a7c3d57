// The keyboard and mouse-button state: which virtual keys are down and the
// toggle of Caps Lock, in two forms as on Windows. The device's state
// (GetAsyncKeyState) changes as the input comes; a thread's state
// (GetKeyState) changes as the thread takes each key's message from its
// queue, so a handler sees Shift as it was when its key was pressed, however
// far the device has moved on. The input router keeps it from the real and
// synthetic input (mouse buttons are VK_LBUTTON, VK_RBUTTON, VK_MBUTTON);
// tests may set it directly.
#pragma once

#include "platform/win/message.h"

// High bit (the result is negative) when the key is down; low bit when the key
// is toggled (Caps Lock on). GetKeyState is the calling thread's state.
SHORT GetKeyState(int virtual_key);
SHORT GetAsyncKeyState(int virtual_key);

namespace winlayer {

// Records a key going down or up, for the device and the calling thread at
// once (tests, and the presenter putting the modifiers right); a Caps Lock
// press flips its toggle.
void SetKeyDown(UINT virtual_key, bool down);
// Records a key of the device only: the input router, whose key messages
// bring the change to the thread that takes them.
void NoteKeyEvent(UINT virtual_key, bool down);
// The device's state.
bool IsKeyDown(UINT virtual_key);

namespace internal {
// Called by the queue as it hands out a key message (WM_KEYDOWN, WM_KEYUP,
// WM_SYSKEYDOWN, WM_SYSKEYUP): the thread's state follows it.
void TakeKeyMessage(UINT message, WPARAM virtual_key);
}  // namespace internal

// The MK_* flags of mouse messages from the state: buttons, Shift, Ctrl.
WPARAM MouseKeyFlags();

}  // namespace winlayer
