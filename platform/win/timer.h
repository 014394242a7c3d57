// Timers: WM_TIMER at a period, read from the installed clock.
//
// A timer belongs to the thread of its window (or, with a null window, to the
// calling thread). Like Windows, a due timer does not queue anything: the queue
// makes one WM_TIMER (wParam = id, lParam = the timer procedure or 0) when
// nothing else is waiting, so a timer that falls due several times before the
// thread looks yields one message. Taking it schedules the next one a full
// period later.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win/message.h"

using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Starts or restarts timer `id` of `hwnd`, due `elapse` ms from now (clamped to
// USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM). Returns the id (non-zero); with a
// null window a new id. 0 with ERROR_INVALID_WINDOW_HANDLE for an unknown
// window, ERROR_ACCESS_DENIED for a window of another thread.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timer_proc);

// Stops the timer; FALSE when there is no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace winlayer {

// The clock time (NowMs) at which the calling thread's earliest timer falls
// due; none without timers. Pumps that wait use it to sleep exactly that long.
std::optional<std::uint64_t> NextTimerDue();

}  // namespace winlayer
