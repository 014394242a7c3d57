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

bool RunOnThread(DWORD thread_id, std::function<void()> task) {
  std::shared_ptr<internal::ThreadQueue> queue = internal::QueueOfThread(thread_id);
  return queue && queue->PushTask(std::move(task));
}

namespace internal {

void RunPumpHook(ThreadQueue& queue) {
  // Only the tasks waiting now: a task that hands the thread another one
  // does not keep this look going.
  const std::uint64_t end = queue.TasksEnd();
  while (std::function<void()> task = queue.TakeTaskBefore(end)) task();
  if (queue.pump_hook && queue.TakePumpRequest()) queue.pump_hook->Pump();
}

}  // namespace internal
}  // namespace winlayer
