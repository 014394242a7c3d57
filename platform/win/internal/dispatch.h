// Calling window procedures, and the loop a thread runs while it waits for the
// answer to a message it sent.
#pragma once

#include <functional>

#include "platform/win/internal/thread_queue.h"
#include "platform/win/message_hook.h"

namespace winlayer::internal {

// Calls the procedure of `hwnd` on the calling thread (which must own it) after
// telling the hooks; 0 when the window is gone.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, MessageEvent event);

// Tells the hooks, if any.
void NotifyHooks(MessageEvent event, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers every message other threads sent to the calling thread's windows;
// returns how many.
int DeliverSentMessages(ThreadQueue& queue);

// Blocks until `answered` holds, delivering meanwhile the messages that other
// threads send to the calling thread's windows. Whatever makes `answered` true
// must then unpark the waiting thread (CurrentParkerShared() of that thread).
void WaitDeliveringSent(const std::function<bool()>& answered);

}  // namespace winlayer::internal
