// Mutexes: CreateMutex, OpenMutex, ReleaseMutex, named (shared by the
// processes of one user) or unnamed.
//
// A mutex is owned by one thread at a time and counts recursive takes by its
// owner. A named mutex also holds an flock on a lock file in the run folder
// (mode 0600 in a 0700 folder) while a thread of this process owns it, so
// other processes see it taken; its lifetime follows internal/named_object.h.
// A process that dies owning it leaves a mark in the lock file, and the next
// taker learns that it was abandoned. A thread of this process that ends while
// owning a mutex is not noticed (the mutex stays owned by it).
//
// Taking a mutex: winlayer::WaitForMutex below, until the wait functions of
// wait.h take mutexes too.
#pragma once

#include "platform/win/handle_table.h"  // CloseHandle
#include "platform/win/windef.h"

inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

// A new mutex (taken by the calling thread when `initial_owner`), or, when the
// name exists, the existing one (ERROR_ALREADY_EXISTS; `initial_owner` is
// then ignored). Null on failure.
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name);

// The existing mutex of that name; null with ERROR_FILE_NOT_FOUND when none.
HANDLE OpenMutex(DWORD desired_access, BOOL inherit_handle, LPCSTR name);

// Gives up one take; FALSE with ERROR_NOT_OWNER when the calling thread does
// not own it.
BOOL ReleaseMutex(HANDLE mutex);

namespace winlayer {

enum class MutexTake {
  kTaken,      // the calling thread owns it now
  kAbandoned,  // owns it now; the previous owner died holding it
  kBusy,       // another thread or process owns it (or the wait timed out)
  kNotAMutex,  // the handle names no mutex
};

// Takes the mutex for the calling thread if it can without waiting.
MutexTake TryTakeMutex(HANDLE mutex);

// Waits up to `timeout_ms` (INFINITE: no limit) on the real clock. A release
// in this process wakes the waiter at once; one in another process is seen
// within a few milliseconds (the lock file is polled).
MutexTake WaitForMutex(HANDLE mutex, DWORD timeout_ms);

}  // namespace winlayer
