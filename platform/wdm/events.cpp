// Kernel events and waits. An event is plain memory of the driver; waiters
// block on a wake-up event of their own thread (a platform/win event), so every
// time-out is read from the platform's clock and a virtual clock controls it.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/ke.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/wait.h"

namespace {

// Guards every KEVENT's signal state and the waiter list.
std::mutex dispatcher_mutex;
// Keyed by the event's address, with one entry per blocked wait, since several threads may wait on
// one event. Use it with dispatcher_mutex held.
std::multimap<const KEVENT*, HANDLE>& Waiters() {
  static auto* waiters = new std::multimap<const KEVENT*, HANDLE>;  // lives until exit
  return *waiters;
}

class ThreadWake {
 public:
  // Auto-reset and initially unsignalled, so each wake-up is consumed by the wait that it ends.
  ThreadWake() : event_(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
  ~ThreadWake() { CloseHandle(event_); }
  ThreadWake(const ThreadWake&) = delete;
  ThreadWake& operator=(const ThreadWake&) = delete;
  HANDLE event() const { return event_; }

 private:
  HANDLE event_;
};

HANDLE ThisThreadWake() {
  thread_local ThreadWake wake;
  return wake.event();
}

// The clock time at which a wait with `timeout` (100 ns units) ends.
std::uint64_t DeadlineOf(const LARGE_INTEGER* timeout) {
  if (!timeout) return winlayer::kNoDeadline;
  winlayer::Clock& clock = winlayer::CurrentClock();
  const LONGLONG t = timeout->QuadPart;
  if (t <= 0) {
    // Negative values are relative. Rounding up to whole milliseconds keeps a wait from ending
    // early: -15000 is 1.5 ms and gives (15000 + 9999) / 10000 = 2. Zero gives a deadline of now.
    const std::uint64_t relative_ms = (static_cast<std::uint64_t>(-t) + 9999) / 10000;
    return clock.NowMs() + relative_ms;
  }
  const std::uint64_t now_file_time = clock.FileTimeNow();
  // Positive values are absolute file times. One already past gives 0, which also avoids an
  // unsigned wrap in the subtraction.
  const std::uint64_t until = static_cast<std::uint64_t>(t) > now_file_time
                                  ? (static_cast<std::uint64_t>(t) - now_file_time + 9999) / 10000
                                  : 0;
  return clock.NowMs() + until;
}

}  // namespace

void KeInitializeEvent(PKEVENT event, EVENT_TYPE type, BOOLEAN state) {
  std::lock_guard lock(dispatcher_mutex);
  event->Header = {};
  event->Header.Type = static_cast<UCHAR>(type);
  event->Header.SignalState = state ? 1 : 0;
}

LONG KeSetEvent(PKEVENT event, KPRIORITY, BOOLEAN) {
  std::lock_guard lock(dispatcher_mutex);
  const LONG previous = event->Header.SignalState;
  event->Header.SignalState = 1;
  auto [first, last] = Waiters().equal_range(event);
  // Wakes all waiters and lets them compete: each rechecks the state under the lock, and for a
  // synchronization event the first clears it while the others wait again.
  for (auto it = first; it != last; ++it) SetEvent(it->second);
  return previous;
}

LONG KeResetEvent(PKEVENT event) {
  std::lock_guard lock(dispatcher_mutex);
  const LONG previous = event->Header.SignalState;
  event->Header.SignalState = 0;
  return previous;
}

void KeClearEvent(PKEVENT event) { KeResetEvent(event); }

LONG KeReadStateEvent(PKEVENT event) {
  std::lock_guard lock(dispatcher_mutex);
  return event->Header.SignalState;
}

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER timeout) {
  // A zero timeout is a poll and does not block, so it is allowed. Otherwise the fault is reported
  // and the wait still goes ahead.
  if (KeGetCurrentIrql() > APC_LEVEL && !(timeout && timeout->QuadPart == 0)) {
    wdm::internal::ReportFault("KeWaitForSingleObject at IRQL " + std::to_string(KeGetCurrentIrql()) +
                               " (only a wait without time is allowed above APC_LEVEL)");
  }
  auto* event = static_cast<KEVENT*>(object);
  const std::uint64_t deadline = DeadlineOf(timeout);
  const HANDLE wake = ThisThreadWake();
  std::unique_lock lock(dispatcher_mutex);
  for (;;) {
    // The state is tested before the deadline, so a poll of a signalled event succeeds rather than
    // timing out.
    if (event->Header.SignalState) {
      if (event->Header.Type == SynchronizationEvent) event->Header.SignalState = 0;
      return STATUS_SUCCESS;
    }
    const std::uint64_t now = winlayer::CurrentClock().NowMs();
    if (deadline != winlayer::kNoDeadline && now >= deadline) return STATUS_TIMEOUT;
    // Registered under the same lock as the state check. A KeSetEvent between the unlock and the
    // wait therefore finds this entry, and the wake event stays signalled until the wait begins.
    const auto entry = Waiters().emplace(event, wake);
    lock.unlock();
    // The cap keeps a long finite wait from turning into INFINITE; the loop then waits for
    // whatever remains.
    WaitForSingleObject(wake, deadline == winlayer::kNoDeadline
                                  ? INFINITE
                                  : static_cast<DWORD>(std::min<std::uint64_t>(deadline - now, INFINITE - 1)));
    lock.lock();
    // A set that lands between a time-out and this erase can leave the wake event signalled. That
    // costs the thread's next wait one extra pass through the loop.
    Waiters().erase(entry);
  }
}
