#include "platform/win/message_queue.h"

#include <algorithm>

#include <functional>
#include <memory>
#include <vector>

#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/internal/wait_core.h"
#include "platform/win/internal/dispatch.h"
#include "platform/win/internal/paint_state.h"
#include "platform/win/internal/peek.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/input_router.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/post.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/timer.h"

namespace internal = winlayer::internal;

namespace {

// Character of a key for WM_CHAR, by the keyboard state (Shift, Caps Lock).
// Keys whose shifted character depends on the keyboard layout (digits and
// punctuation with Shift) give none.
int CharacterOfKey(WPARAM key) {
  if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) {
    return static_cast<int>(key);
  }
  // The modifiers as they were when the key was pressed (the thread's state).
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  // Ctrl with a letter gives its control character (Ctrl+C is 3), as on Windows.
  if (key >= 'A' && key <= 'Z' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
    return static_cast<int>(key - 'A' + 1);
  }
  if (key >= 'A' && key <= 'Z') {
    const bool upper = shift != ((GetKeyState(VK_CAPITAL) & 1) != 0);
    return static_cast<int>(upper ? key : key - 'A' + 'a');
  }
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<int>(key - VK_NUMPAD0 + '0');
  switch (key) {
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      break;
  }
  if (shift) return -1;
  if (key >= '0' && key <= '9') return static_cast<int>(key);
  switch (key) {
    case VK_OEM_COMMA:
      return ',';
    case VK_OEM_MINUS:
      return '-';
    case VK_OEM_PERIOD:
      return '.';
    default:
      return -1;
  }
}

BOOL Peek(internal::ThreadQueue& queue, MSG& msg, const internal::MessageFilter& filter, bool remove) {
  internal::DeliverSentMessages(queue);
  internal::RunPumpHook(queue);
  if (queue.TakePosted(msg, filter, remove)) {
    // The thread's key state follows the key messages it takes.
    if (remove && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
                   msg.message == WM_SYSKEYUP)) {
      winlayer::internal::TakeKeyMessage(msg.message, msg.wParam);
    }
    return TRUE;
  }
  if (internal::TakePaintMessage(queue, msg, filter)) return TRUE;
  return queue.TakeTimer(msg, filter, remove, winlayer::CurrentClock().NowMs()) ? TRUE : FALSE;
}

bool HasInput(internal::ThreadQueue& queue) {
  return queue.HasInput(winlayer::CurrentClock().NowMs()) || internal::HasPaintMessage(queue);
}

}  // namespace

bool winlayer::internal::PeekRemove(MSG& msg, const MessageFilter& filter) {
  return Peek(CurrentQueue(), msg, filter, true) != FALSE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  return Peek(internal::CurrentQueue(), *msg, internal::MessageFilter{hwnd, filter_min, filter_max},
              (remove & PM_REMOVE) != 0);
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1)) {
    std::shared_ptr<internal::WindowObject> window = internal::LookupWindow(hwnd);
    if (!window || window->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
  }
  internal::ThreadQueue& queue = internal::CurrentQueue();
  internal::Parker& parker = internal::CurrentParker();
  const internal::MessageFilter filter{hwnd, filter_min, filter_max};
  for (;;) {
    if (Peek(queue, *msg, filter, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    // Sleep until the next timer this call could return, or until woken.
    std::uint64_t deadline = winlayer::kNoDeadline;
    if (filter.MatchesNumber(WM_TIMER)) {
      deadline = queue.NextTimerDue(&filter).value_or(winlayer::kNoDeadline);
    }
    winlayer::CurrentClock().Park(parker, deadline);
  }
}

BOOL WaitMessage() {
  internal::ThreadQueue& queue = internal::CurrentQueue();
  internal::Parker& parker = internal::CurrentParker();
  for (;;) {
    if (internal::DeliverSentMessages(queue) > 0 || HasInput(queue)) return TRUE;
    winlayer::CurrentClock().Park(parker, queue.NextTimerDue(nullptr).value_or(winlayer::kNoDeadline));
  }
}

BOOL TranslateMessage(const MSG* msg) {
  const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  if (!down) return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP ? TRUE : FALSE;
  const int character = CharacterOfKey(msg->wParam);
  if (character < 0) return TRUE;
  // The display's text input brings printable characters itself.
  if ((msg->lParam & winlayer::kTextApartBit) && msg->message == WM_KEYDOWN && character >= 0x20) return TRUE;
  const UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  const auto wParam = static_cast<WPARAM>(character);
  // As on Windows, the character is the next message the thread takes, before
  // any key pressed after this one.
  std::shared_ptr<internal::WindowObject> window = internal::LookupWindow(msg->hwnd);
  if (window && window->thread_id == GetCurrentThreadId()) {
    if (window->queue->PostNext(MSG{msg->hwnd, message, wParam, msg->lParam, msg->time, msg->pt}) ==
        internal::PostResult::kPosted) {
      internal::NotifyHooks(winlayer::MessageEvent::kPosted, msg->hwnd, message, wParam, msg->lParam);
    }
    return TRUE;
  }
  PostMessage(msg->hwnd, message, wParam, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only a procedure that a timer of this thread really carries is called:
    // a WM_TIMER posted by someone else must not make us jump to its lParam.
    auto proc = internal::CurrentQueue().TimerProc(msg->hwnd, msg->wParam);
    if (proc && reinterpret_cast<LPARAM>(proc) == msg->lParam) {
      proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    }
    return 0;
  }
  if (!msg->hwnd) return 0;
  std::shared_ptr<internal::WindowObject> window = internal::LookupWindow(msg->hwnd);
  if (!window) return 0;
  if (window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  if (msg->message == WM_PAINT) return internal::DeliverPaint(msg->hwnd, winlayer::MessageEvent::kDispatched);
  return internal::CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam,
                                 winlayer::MessageEvent::kDispatched);
}

void PostQuitMessage(int exit_code) { internal::CurrentQueue().PostQuit(exit_code); }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms, DWORD wake_mask) {
  if (wait_all) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<winlayer::Waitable>> objects;
  if (!internal::ResolveWaitObjects(count, handles, wait_all, true, objects)) return WAIT_FAILED;
  // The queue unparks this thread's parker on every post and send.
  internal::ThreadQueue* queue = wake_mask ? &internal::CurrentQueue() : nullptr;
  std::function<bool()> queue_input;
  if (queue) queue_input = [queue] { return HasInput(*queue); };
  const std::uint64_t deadline = winlayer::DeadlineAfter(timeout_ms);
  bool timers = queue != nullptr;
  for (;;) {
    // Timers are not posted: the wait ends by itself when the next one falls
    // due, and then it is input like any other.
    std::uint64_t wake = deadline;
    if (timers) wake = std::min(wake, queue->NextTimerDue(nullptr).value_or(winlayer::kNoDeadline));
    const DWORD result = internal::WaitCore::Wait(objects, false, wake, queue_input);
    if (result != WAIT_TIMEOUT) return result;
    if (queue && HasInput(*queue)) return WAIT_OBJECT_0 + count;
    if (wake == deadline || winlayer::CurrentClock().NowMs() >= deadline) return WAIT_TIMEOUT;
    timers = false;  // a due time that brought no input would end every wait at once
  }
}
