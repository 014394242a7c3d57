// A thread's pump hook: how an outside event source (the presenter's display
// connection) feeds a GUI thread's message queue without a polling loop.
//
// The source's own watcher (any thread) calls RequestPump when it has
// something; that wakes the GUI thread if it is blocked in GetMessage,
// WaitMessage or MsgWaitForMultipleObjects, and the thread's next look at its
// queue (PeekMessage and GetMessage included) runs the hook's Pump once,
// before it takes a message. Pump runs on the GUI thread and typically posts
// the input it read (mouse, keyboard) to the thread's windows. Requests made
// while Pump runs are kept for the next look.
//
// RunOnThread is the same door for work that must be done by the thread that
// owns a window (painting it, routing input by its focus and capture): any
// thread hands a task to the owning thread, which runs it at its next look at
// its queue, without the handing thread waiting for it.
#pragma once

#include <functional>

#include "platform/win/kernel/windef.h"

namespace winlayer {

class PumpHook {
 public:
  virtual ~PumpHook() = default;
  virtual void Pump() = 0;
};

// Installs the calling thread's hook (null removes it). One per thread.
void SetPumpHook(PumpHook* hook);

// Any thread: asks the thread's hook to run at the thread's next look at its
// queue, and wakes the thread. False when the thread has no queue.
bool RequestPump(DWORD thread_id);

// Any thread: has the thread run `task` at its next look at its queue (before
// it takes a message, as a pump hook is run), after the tasks handed to it
// before, and wakes it. A task may itself look at the queue; that look runs
// the tasks waiting behind it, in order. A thread that never looks at its
// queue never runs them; a thread that ends drops them unrun. False (the
// task dropped) when the thread has no queue or has ended.
bool RunOnThread(DWORD thread_id, std::function<void()> task);

}  // namespace winlayer
