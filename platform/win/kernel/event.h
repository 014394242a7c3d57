// Events: a flag threads wait for. A manual-reset event stays signalled until
// ResetEvent; an auto-reset event releases one waiter and resets itself.
#pragma once

#include "platform/win/kernel/windef.h"

// Creates an unnamed event; returns its handle (close with CloseHandle). Named
// events are not offered: a name fails with ERROR_NOT_SUPPORTED.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state, LPCSTR name);

// FALSE with ERROR_INVALID_HANDLE when the handle names no event.
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
