// Kernel objects that a thread can wait for (events, threads, mutexes, ...).
//
// A Waitable says whether it is signalled and what a satisfied wait takes from
// it. All signalled states are guarded by one lock, the wait lock, so a wait
// for several objects sees them consistently and takes them at once.
//
// Adding a kind of object (say a named mutex): derive from Waitable, keep its
// state in members read and written under WaitLock(), answer IsSignaled (a
// mutex: unowned or owned by `thread_id`), take the object in Acquire (a mutex:
// record the owner, count recursion; report an abandoned mutex by returning
// true), and make every change that can satisfy a waiter through ChangeState,
// which wakes the waiters. Register instances with winlayer::InsertHandle; the
// wait calls in wait.h then work on them unchanged.
#pragma once

#include <mutex>
#include <vector>

#include "platform/win/kernel/handle_table.h"

namespace winlayer {

namespace internal {
class Parker;
class WaitCore;
}  // namespace internal

class Waitable : public KernelObject {
 public:
  // Whether a wait by thread `thread_id` would be satisfied now. Called with
  // the wait lock held.
  virtual bool IsSignaled(DWORD thread_id) const = 0;

  // Takes the object for a satisfied wait of `thread_id` (an auto-reset event
  // resets itself). Called with the wait lock held, right after IsSignaled
  // answered true. Returns true when the object was abandoned.
  virtual bool Acquire(DWORD thread_id) {
    (void)thread_id;
    return false;
  }

 protected:
  // The one way to change a signalled state: runs `change` under the wait
  // lock, then wakes every thread waiting on this object so it looks again.
  template <class Change>
  void ChangeState(Change&& change) {
    std::lock_guard lock(WaitLock());
    change();
    WakeWaitersLocked();
  }

  // Guards the signalled state of every Waitable.
  static std::mutex& WaitLock();

 private:
  friend class internal::WaitCore;
  void WakeWaitersLocked();

  std::vector<internal::Parker*> waiters_;  // threads blocked on this object; under WaitLock
};

}  // namespace winlayer
