// Sending: call a window procedure and wait for its result.
//
// To a window of the calling thread the procedure is called directly. To a
// window of another thread the message is queued for that thread, which runs
// the procedure the next time it looks at its queue; meanwhile the sender
// waits and delivers messages that other threads send to its own windows, so
// two threads that send to each other do not deadlock. Posted messages are not
// dispatched while a sender waits.
#pragma once

#include "platform/win/message.h"

// The procedure's result; 0 with ERROR_INVALID_WINDOW_HANDLE for an unknown
// window (a null window included), or when the window's thread ends first.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
