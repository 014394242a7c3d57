#include "platform/win/pump_hook.h"

#include "platform/win/internal/thread_queue.h"

namespace winlayer {

void SetPumpHook(PumpHook* hook) { internal::CurrentQueue().pump_hook = hook; }

bool RequestPump(DWORD thread_id) {
  std::shared_ptr<internal::ThreadQueue> queue = internal::QueueOfThread(thread_id);
  if (!queue) return false;
  queue->RequestPump();
  return true;
}

namespace internal {

void RunPumpHook(ThreadQueue& queue) {
  if (queue.pump_hook && queue.TakePumpRequest()) queue.pump_hook->Pump();
}

}  // namespace internal
}  // namespace winlayer
