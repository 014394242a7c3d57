// A process-wide slot for a replaceable handler (the message box, the modal
// dialogs, the shell calls): one handler for every thread, replaced at any
// time, and safe to call while another thread replaces it (the caller holds
// the handler it took until its call ends).
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace winlayer {

template <class Handler>
class HandlerSlot {
 public:
  // Installs `handler` (an empty one clears the slot) and returns the one it
  // replaces.
  Handler Set(Handler handler) {
    auto next = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
    std::lock_guard lock(mutex_);
    std::shared_ptr<const Handler> previous = std::exchange(installed_, std::move(next));
    return previous ? *previous : Handler();
  }

  // The installed handler, null when there is none. Call it outside any lock:
  // a handler may use the slot itself.
  std::shared_ptr<const Handler> Get() const {
    std::lock_guard lock(mutex_);
    return installed_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Handler> installed_;
};

}  // namespace winlayer
