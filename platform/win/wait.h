// Waiting for kernel objects (events, threads, ...), with time-outs read from
// the installed clock.
#pragma once

#include "platform/win/windef.h"

inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Queue-status masks of MsgWaitForMultipleObjects. Any input wakes the wait
// whatever the mask, as long as the mask is not 0.
inline constexpr DWORD QS_KEY = 0x0001;
inline constexpr DWORD QS_MOUSEMOVE = 0x0002;
inline constexpr DWORD QS_MOUSEBUTTON = 0x0004;
inline constexpr DWORD QS_POSTMESSAGE = 0x0008;
inline constexpr DWORD QS_TIMER = 0x0010;
inline constexpr DWORD QS_PAINT = 0x0020;
inline constexpr DWORD QS_SENDMESSAGE = 0x0040;
inline constexpr DWORD QS_HOTKEY = 0x0080;
inline constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
inline constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
inline constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// WAIT_OBJECT_0 when signalled (the object is then taken: an auto-reset event
// resets), WAIT_TIMEOUT after `timeout_ms` (INFINITE: never), WAIT_FAILED with
// ERROR_INVALID_HANDLE for a handle that names nothing waitable.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);

// With `wait_all` FALSE: WAIT_OBJECT_0 + i for the first signalled object i;
// with TRUE: WAIT_OBJECT_0 once all are signalled together (all are taken at
// once). WAIT_FAILED with ERROR_INVALID_PARAMETER for 0 or more than
// MAXIMUM_WAIT_OBJECTS handles, or one object twice in a wait for all.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms);

// Like WaitForMultipleObjects for any one object, and also returns
// WAIT_OBJECT_0 + count when the calling thread's queue has something to take
// (a sent, posted, quit, paint or due timer message). `count` may be 0. Waiting
// for all objects is not offered (WAIT_FAILED, ERROR_INVALID_PARAMETER).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms, DWORD wake_mask);
