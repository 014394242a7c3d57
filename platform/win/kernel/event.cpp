/*
 * Implements events as objects in the process's handle table. CreateEvent stores one; SetEvent and
 * ResetEvent look it up by handle and flip its flag, which is read back through the Waitable
 * overrides.
 */
#include "platform/win/kernel/event.h"

#include <memory>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/waitable.h"

namespace {

class EventObject final : public winlayer::Waitable {
 public:
  EventObject(bool manual_reset, bool signaled) : manual_reset_(manual_reset), signaled_(signaled) {}

  bool IsSignaled(DWORD) const override { return signaled_; }
  // An auto-reset event spends its signal here, so two Set calls before one Acquire still leave it
  // unsignalled afterwards; a manual-reset event keeps its flag.
  bool Acquire(DWORD) override {
    if (!manual_reset_) signaled_ = false;
    return false;
  }

  void Set() {
    ChangeState([this] { signaled_ = true; });
  }
  void Reset() {
    ChangeState([this] { signaled_ = false; });
  }

 private:
  const bool manual_reset_;
  bool signaled_;  // under the wait lock
};

// The returned reference keeps the event alive even if another thread closes the handle meanwhile.
std::shared_ptr<EventObject> FindEvent(HANDLE handle) {
  std::shared_ptr<EventObject> event = winlayer::LookupHandleAs<EventObject>(handle);
  if (!event) SetLastError(ERROR_INVALID_HANDLE);
  return event;
}

}  // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
  if (name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return winlayer::InsertHandle(std::make_shared<EventObject>(manual_reset != FALSE, initial_state != FALSE));
}

BOOL SetEvent(HANDLE event) {
  std::shared_ptr<EventObject> object = FindEvent(event);
  if (!object) return FALSE;
  object->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  std::shared_ptr<EventObject> object = FindEvent(event);
  if (!object) return FALSE;
  object->Reset();
  return TRUE;
}
