#include "platform/win/kernel/waitable.h"

#include "platform/win/kernel/internal/parker.h"

namespace winlayer {

std::mutex& Waitable::WaitLock() {
  static std::mutex* lock = new std::mutex;  // lives until exit: threads may still signal then
  return *lock;
}

void Waitable::WakeWaitersLocked() {
  for (internal::Parker* parker : waiters_) parker->Unpark();
}

}  // namespace winlayer
