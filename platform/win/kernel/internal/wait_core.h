// The wait behind wait.h, shared with the message queue's
// MsgWaitForMultipleObjects, which also ends on queue input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/kernel/waitable.h"
#include "platform/win/kernel/windef.h"

namespace winlayer::internal {

class WaitCore {
 public:
  // Waits until the objects satisfy the wait (WAIT_OBJECT_0 + i, or with
  // `wait_all` WAIT_OBJECT_0), or `other_input`, when given, answers true
  // after a wake (WAIT_OBJECT_0 + the number of objects), or the clock reaches
  // `deadline` (WAIT_TIMEOUT). Whatever feeds `other_input` must unpark the
  // thread's parker when it has something.
  static DWORD Wait(const std::vector<std::shared_ptr<Waitable>>& objects, bool wait_all, std::uint64_t deadline,
                    const std::function<bool()>& other_input);

 private:
  // With the wait lock held: takes what the wait is satisfied by, if anything.
  static bool TryTake(const std::vector<std::shared_ptr<Waitable>>& objects, bool wait_all, DWORD thread_id,
                      DWORD& result);
};

// The objects behind the handles; false with the last error set when one is
// missing or the arguments are bad (no handles allowed only with `allow_none`).
bool ResolveWaitObjects(DWORD count, const HANDLE* handles, BOOL wait_all, bool allow_none,
                        std::vector<std::shared_ptr<Waitable>>& objects);

}  // namespace winlayer::internal
