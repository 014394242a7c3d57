// Posting: queue a message for a window's thread and return at once. Safe from
// any thread, including threads that own no window.
#pragma once

#include "platform/win/message.h"

// Queues the message for the thread that owns `hwnd`; `hwnd` null posts a
// thread message to the calling thread. FALSE with ERROR_INVALID_WINDOW_HANDLE
// for an unknown window, ERROR_NOT_ENOUGH_QUOTA when the queue already holds
// kMaxPostedMessages messages.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a thread message (hwnd null) for the thread `thread_id`, which must
// have a message queue (ERROR_INVALID_THREAD_ID otherwise).
BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wParam, LPARAM lParam);

namespace winlayer {

// How many posted messages one queue holds before posting fails, as on Windows.
inline constexpr std::size_t kMaxPostedMessages = 10000;

}  // namespace winlayer
