// Waiting on the GUI thread: runs the readers' hand-overs and the waiting
// window messages once, then sleeps until the next message comes (a reader's
// hand-over posts one) or a twentieth of a second passes (a flag another
// thread sets: a serial move's watcher), so that a wait of seconds for a
// motor leaves the core to others.
#pragma once

#include "platform/vcl/application.h"
#include "platform/vcl/synchronize.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/message_queue.h"

namespace tablix {

inline constexpr DWORD kPumpIdleMs = 50;

inline void PumpOnce() {
  vcl::CheckSynchronize();
  if (vcl::Application) vcl::Application->ProcessMessages();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, kPumpIdleMs, QS_ALLINPUT);
}

// Waiting for the controller alone: runs the readers' hand-overs, and no
// window message (nothing the user does meanwhile), while `waiting` holds,
// at most `limit_ms`.
template <class Waiting>
void AwaitHandOvers(Waiting waiting, DWORD limit_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    vcl::CheckSynchronize();
    const DWORD waited = GetTickCount() - start;
    if (!waiting() || waited >= limit_ms) return;
    WaitForSingleObject(vcl::internal::SyncEvent(), limit_ms - waited);
  }
}

}  // namespace tablix
