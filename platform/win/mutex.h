// Mutexes: CreateMutex, OpenMutex, ReleaseMutex, named (shared by the
// processes of one user) or unnamed. Taken with the wait functions of wait.h:
// WaitForSingleObject answers WAIT_OBJECT_0, or WAIT_ABANDONED_0 when the
// previous owner ended without releasing it.
//
// A mutex is owned by one thread at a time and counts recursive takes by its
// owner. A named mutex also holds an flock on a lock file in the run folder
// (mode 0600 in a 0700 folder) while a thread of this process owns it, so
// other processes see it taken; its lifetime follows internal/named_object.h.
// A process that dies owning it leaves a mark in the lock file, and the next
// taker learns that it was abandoned. A release in another process reaches
// the waiters here within a few milliseconds (the lock file is polled while
// one is waiting); a release in this process wakes them at once.
//
// A thread that ends while it owns a mutex abandons it: the mutex is free
// again, and the next wait that takes it (in this or another process) answers
// WAIT_ABANDONED_0.
//
// What differs from Windows: a wait for several objects together (wait_all)
// that includes a named mutex and times out may leave the lock file held for
// this process until its next wait on the mutex.
#pragma once

#include "platform/win/kernel/handle_table.h"  // CloseHandle
#include "platform/win/kernel/windef.h"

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
