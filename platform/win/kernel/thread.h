// Threads: CreateThread starts a function on a new thread and hands back a
// handle that becomes signalled when the function has returned and the
// thread's own state (its message queue, its windows) is gone. Closing the
// handle does not stop the thread.
#pragma once

#include "platform/win/kernel/windef.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD STILL_ACTIVE = 259;

// Starts `start(parameter)`; with CREATE_SUSPENDED it waits for ResumeThread.
// Stores the new thread's id in `thread_id` when given. Null with
// ERROR_NOT_ENOUGH_MEMORY when no thread can be made.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, std::size_t stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creation_flags, LPDWORD thread_id);

// Counts down the suspension; the thread starts when it reaches 0. Returns the
// previous count, (DWORD)-1 with ERROR_INVALID_HANDLE.
DWORD ResumeThread(HANDLE thread);

// The function's return value, or STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);

// The calling thread's id (the kernel's thread id, unique among running
// threads of the machine) and the process id.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
