// The Win32 error user mode sees for an NTSTATUS a driver completed a request
// with (what RtlNtStatusToDosError answers): the boundary between the
// simulated kernel and the win layer's device I/O.
#pragma once

#include "platform/wdm/ntdef.h"

namespace wdm {

// ERROR_SUCCESS (0) for success and informational values; the Windows code
// for the statuses drivers here use; ERROR_MR_MID_NOT_FOUND (317) for any other.
DWORD Win32ErrorOfStatus(NTSTATUS status);

}  // namespace wdm

ULONG RtlNtStatusToDosError(NTSTATUS status);
