// Pool memory. Every block carries a four-character tag (MakePoolTag) and is
// counted, so the simulated system can report at a driver's unload every
// block still held, with its tag and size (machine.h). A block is exactly as
// big as asked for, so a driver that writes past it is caught by the address
// sanitizer. Freeing a block twice, or a pointer that is no block, is reported
// by the verifier and does nothing else.
//
// Allocations can be made to fail from tests (faults.h).
#pragma once

#include "platform/wdm/ntdef.h"

enum POOL_TYPE : int { NonPagedPool = 0, PagedPool = 1, NonPagedPoolNx = 512 };

PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag);
PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes);  // tag "None"
void ExFreePool(PVOID block);
void ExFreePoolWithTag(PVOID block, ULONG tag);
