/*
 * Turns handles into shared objects and blocks the calling thread until they satisfy the wait,
 * other input arrives or the deadline passes. Each round tries to take the objects under the wait
 * lock, then looks at the other input and the clock, and parks if none ended the wait. A wake-up
 * is only a hint to look again, since another thread may have taken the object first.
 */
#include "platform/win/kernel/wait.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/internal/parker.h"
#include "platform/win/kernel/internal/wait_core.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/waitable.h"

namespace winlayer::internal {

// The caller holds the wait lock throughout, so no state can change between the check and the
// Acquire calls.
bool WaitCore::TryTake(const std::vector<std::shared_ptr<Waitable>>& objects, bool wait_all, DWORD thread_id,
                       DWORD& result) {
  if (wait_all) {
    // With no objects the loop below would find nothing unsignalled and report success at once;
    // such a wait must end by other input or the deadline.
    if (objects.empty()) return false;
    for (const auto& object : objects) {
      if (!object->IsSignaled(thread_id)) return false;
    }
    bool abandoned = false;
    // Acquire stands left of || so that it runs for every object, even after one was abandoned.
    for (const auto& object : objects) abandoned = object->Acquire(thread_id) || abandoned;
    result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
    return true;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]->IsSignaled(thread_id)) continue;
    const bool abandoned = objects[i]->Acquire(thread_id);
    // The index is added to either base: object 2 gives 2, or 0x82 if it was abandoned.
    result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
    return true;
  }
  return false;
}

DWORD WaitCore::Wait(const std::vector<std::shared_ptr<Waitable>>& objects, bool wait_all, std::uint64_t deadline,
                     const std::function<bool()>& other_input) {
  const DWORD thread_id = GetCurrentThreadId();
  Parker& parker = CurrentParker();
  Clock& clock = CurrentClock();
  bool registered = false;
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    {
      std::lock_guard lock(Waitable::WaitLock());
      if (TryTake(objects, wait_all, thread_id, result)) break;
      if (!registered) {
        // Registered under the same lock as the failed check, so a change made after it finds this
        // parker in the list.
        for (const auto& object : objects) object->waiters_.push_back(&parker);
        registered = true;
      }
    }
    // What feeds the other input unparks this thread's parker.
    if (other_input && other_input()) {
      // One past the last object index: with 3 objects the result is 3.
      result = WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
      break;
    }
    // Checked after the objects and the input, so a wait whose deadline has already passed can
    // still succeed.
    if (clock.NowMs() >= deadline) {
      result = WAIT_TIMEOUT;
      break;
    }
    clock.Park(parker, deadline);
  }
  if (registered) {
    std::lock_guard lock(Waitable::WaitLock());
    for (const auto& object : objects) {
      auto& waiters = object->waiters_;
      // Erases one entry per visit; an object listed twice was registered twice and is visited
      // twice, so both go.
      if (auto it = std::find(waiters.begin(), waiters.end(), &parker); it != waiters.end()) waiters.erase(it);
    }
  }
  return result;
}

bool ResolveWaitObjects(DWORD count, const HANDLE* handles, BOOL wait_all, bool allow_none,
                        std::vector<std::shared_ptr<winlayer::Waitable>>& objects) {
  if ((count == 0 && !allow_none) || count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<winlayer::Waitable> object = winlayer::LookupHandleAs<winlayer::Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    // Waiting for all of one object twice could never be satisfied cleanly.
    if (wait_all && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    objects.push_back(std::move(object));
  }
  return true;
}

}  // namespace winlayer::internal

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
  return WaitForMultipleObjects(1, &handle, FALSE, timeout_ms);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms) {
  std::vector<std::shared_ptr<winlayer::Waitable>> objects;
  if (!winlayer::internal::ResolveWaitObjects(count, handles, wait_all, false, objects)) return WAIT_FAILED;
  return winlayer::internal::WaitCore::Wait(objects, wait_all, winlayer::DeadlineAfter(timeout_ms), {});
}
