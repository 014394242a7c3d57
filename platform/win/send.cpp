/*
 * Delivers messages synchronously to window procedures. A send within one thread is a direct call;
 * a send to another local thread is queued there and waited for, and other windows are tried over
 * the transport. The receiving thread empties its queue of sent messages and completes each with
 * its result. A waiting sender keeps delivering what is sent to it, so two threads sending to each
 * other do not block.
 */
#include "platform/win/send.h"

#include "platform/win/kernel/clock.h"
#include "platform/win/internal/dispatch.h"
#include "platform/win/internal/remote_windows.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"

namespace winlayer::internal {

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, MessageEvent event) {
  WNDPROC proc = nullptr;
  {
    // The procedure is looked up under the mutex but called after its release, because it may call
    // window functions that take the same mutex.
    std::lock_guard lock(User().mutex);
    if (WindowObject* window = FindWindowLocked(hwnd)) proc = window->proc;
  }
  if (!proc) return 0;
  NotifyHooks(event, hwnd, message, wParam, lParam);
  return proc(hwnd, message, wParam, lParam);
}

int DeliverSentMessages(ThreadQueue& queue) {
  int delivered = 0;
  while (std::shared_ptr<SentMessage> sent = queue.PopSent()) {
    // An `action` replaces the window procedure, and its result completes the message in the same
    // way.
    sent->Complete(sent->action
                       ? sent->action()
                       : CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam, MessageEvent::kSent));
    ++delivered;
  }
  return delivered;
}

void WaitDeliveringSent(const std::function<bool()>& answered) {
  ThreadQueue& queue = CurrentQueue();
  Parker& parker = CurrentParker();
  for (;;) {
    if (answered()) return;
    DeliverSentMessages(queue);
    // Checked again because delivery runs procedures that may take long, and the answer may have
    // come meanwhile. Park has no deadline, so whatever makes `answered` true must also wake this
    // thread's parker.
    if (answered()) return;
    CurrentClock().Park(parker, kNoDeadline);
  }
}

// Queues without waiting, even when the caller owns the window. False means that the window is
// unknown or its queue refused the message.
bool SendLocalAsync(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> on_reply,
                    std::function<LRESULT()> action) {
  std::shared_ptr<ThreadQueue> target;
  {
    std::lock_guard lock(User().mutex);
    if (WindowObject* window = FindWindowLocked(hwnd)) target = window->queue;
  }
  if (!target) return false;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->on_complete = std::move(on_reply);
  sent->action = std::move(action);
  return target->PushSent(sent);
}

}  // namespace winlayer::internal

namespace internal = winlayer::internal;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<internal::ThreadQueue> target;
  DWORD thread_id = 0;
  {
    std::lock_guard lock(internal::User().mutex);
    if (internal::WindowObject* window = internal::FindWindowLocked(hwnd)) {
      target = window->queue;
      thread_id = window->thread_id;
    }
  }
  if (!target) {
    if (internal::RemoteWindows* remote = internal::Remote(); remote && hwnd) {
      if (std::optional<LRESULT> result = remote->Send(hwnd, message, wParam, lParam)) return *result;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Called directly, so it runs ahead of sent messages still waiting in this thread's queue.
  if (thread_id == GetCurrentThreadId()) {
    return internal::CallProcedure(hwnd, message, wParam, lParam, winlayer::MessageEvent::kSent);
  }
  auto sent = std::make_shared<internal::SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = internal::CurrentParkerShared();
  internal::CurrentQueue();  // a waiting sender must be able to receive
  if (!target->PushSent(sent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // If A sends to B and B's procedure sends back to A, A answers that inner message inside this
  // wait; B can then finish and A gets its result.
  internal::WaitDeliveringSent([&] { return sent->IsDone(); });
  return sent->result;
}
