// Calls handed from worker threads to the main (GUI) thread: a worker queues
// a call and waits; the main thread runs it the next time it pumps messages
// (any loop, also a modal one) or calls CheckSynchronize.
#pragma once

#include <functional>

#include "platform/win/kernel/windef.h"

namespace vcl {

// The GUI thread: the thread that made the application object (until then,
// the thread that first asked).
DWORD MainThreadID();
void SetMainThreadID(DWORD thread_id);

// Runs `call` on the main thread and returns when it has run; an exception it
// throws is thrown here again. On the main thread it just calls.
void Synchronize(const std::function<void()>& call);

// On the main thread: runs every call waiting. True when any ran.
bool CheckSynchronize();

namespace internal {
// The window whose message wakes the main thread for waiting calls (the
// application's); null: a thread message.
void SetSyncWakeWindow(HWND window);
inline constexpr UINT kSyncMessage = 0x8FF0;  // WM_APP range, the application window's own
// Signalled (auto-reset) whenever a call is queued: what a main thread that
// waits for a worker waits on besides it.
HANDLE SyncEvent();
}  // namespace internal

}  // namespace vcl
