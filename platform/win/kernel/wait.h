// Waiting for kernel objects (events, threads, ...), with time-outs read from
// the installed clock. MsgWaitForMultipleObjects, which also ends on queue
// input, is the message queue's (message_queue.h).
#pragma once

#include "platform/win/kernel/windef.h"

inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// WAIT_OBJECT_0 when signalled (the object is then taken: an auto-reset event
// resets), WAIT_TIMEOUT after `timeout_ms` (INFINITE: never), WAIT_FAILED with
// ERROR_INVALID_HANDLE for a handle that names nothing waitable.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);

// With `wait_all` FALSE: WAIT_OBJECT_0 + i for the first signalled object i;
// with TRUE: WAIT_OBJECT_0 once all are signalled together (all are taken at
// once). WAIT_FAILED with ERROR_INVALID_PARAMETER for 0 or more than
// MAXIMUM_WAIT_OBJECTS handles, or one object twice in a wait for all.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms);
