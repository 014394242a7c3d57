// The machine's memory figures (GlobalMemoryStatus and its Ex form) and the
// local heap blocks that FormatMessage hands out.
//
// Physical memory is the machine's (/proc/meminfo), lowered to the control
// group's limit when the process runs in a container with a smaller one, so a
// program that sizes its buffers from the free memory is not killed for it.
// Sizes are 64-bit here, so a machine with more than 4 GiB reports its real
// figures; callers that keep them in 32-bit fields must clamp.
#pragma once

#include "platform/win/kernel/windef.h"

struct MEMORYSTATUS {
  DWORD dwLength;          // sizeof(MEMORYSTATUS)
  DWORD dwMemoryLoad;      // percent of physical memory in use
  SIZE_T dwTotalPhys;      // bytes
  SIZE_T dwAvailPhys;      // bytes available to programs without swapping
  SIZE_T dwTotalPageFile;  // commit limit: physical memory plus swap, bytes
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;  // the process's user address space, bytes
  SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;

struct MEMORYSTATUSEX {
  DWORD dwLength;  // must be sizeof(MEMORYSTATUSEX) on entry
  DWORD dwMemoryLoad;
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;  // always 0
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;
static_assert(sizeof(MEMORYSTATUSEX) == 64);

void GlobalMemoryStatus(LPMEMORYSTATUS buffer);
// FALSE with ERROR_INVALID_PARAMETER when dwLength is not the structure's size.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer);

using HLOCAL = void*;
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;

// Fixed blocks only: the handle is the block's address.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Returns null on success, as the system does.
HLOCAL LocalFree(HLOCAL memory);
