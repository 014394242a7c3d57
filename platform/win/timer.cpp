#include "platform/win/timer.h"

#include <algorithm>

#include "platform/win/kernel/clock.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"

namespace internal = winlayer::internal;

namespace {

// The window must exist and belong to the calling thread: its timers live in
// this thread's queue.
bool IsOwnWindow(HWND hwnd) {
  std::shared_ptr<internal::WindowObject> window = internal::LookupWindow(hwnd);
  if (!window) return false;
  if (window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timer_proc) {
  if (hwnd && !IsOwnWindow(hwnd)) return 0;
  const UINT period = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const UINT_PTR result =
      internal::CurrentQueue().SetTimer(hwnd, id, period, timer_proc, winlayer::CurrentClock().NowMs());
  if (hwnd && result == 0) return 1;  // a window timer may have id 0, but 0 means failure
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (hwnd && !IsOwnWindow(hwnd)) return FALSE;
  if (!internal::CurrentQueue().KillTimer(hwnd, id)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

namespace winlayer {

std::optional<std::uint64_t> NextTimerDue() { return internal::CurrentQueue().NextTimerDue(nullptr); }

}  // namespace winlayer
