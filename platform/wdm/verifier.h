// The driver verifier of the simulated system: faults a real kernel would
// crash, hang or corrupt memory on are reported here instead, with a short
// text, and the simulation goes on where it safely can. Tests expect the list
// to stay empty; the fuzz target aborts on the first report.
//
// Reported: IRPs completed twice, with STATUS_PENDING or with a cancel
// routine still set; IRPs freed while a lower driver holds them; calls without
// a stack location left; dispatch routines that return STATUS_PENDING without
// marking the IRP pending (or the reverse), or return without completing;
// waits above APC_LEVEL; spin locks taken twice or released by another
// thread; pool freed twice or never allocated; pool blocks and device objects
// still held when a driver unloads.
//
// Also here: pool accounting and allocation-failure injection.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/wdm/ntdef.h"

namespace wdm {

std::vector<std::string> DriverFaults();
void ClearDriverFaults();
// Called with each new report (after it is recorded), on the reporting thread.
void SetDriverFaultHook(std::function<void(const std::string&)> hook);

// One pool block still allocated.
struct PoolBlock {
  ULONG tag;
  std::size_t bytes;
};
std::vector<PoolBlock> PoolBlocks();
// "Wdm " style text of a tag.
std::string PoolTagText(ULONG tag);

// Allocations that can be made to fail.
enum class AllocationKind : unsigned {
  kPool = 1,  // ExAllocatePool*, and the pool the system takes for strings and device objects
  kIrp = 2,   // IoAllocateIrp, IoBuildDeviceIoControlRequest
  kMdl = 4,   // IoAllocateMdl
  kAny = 7,
};

// While it lives, the `nth` allocation of `kinds` from now (1 = the next)
// fails; every other succeeds. One at a time.
class ScopedAllocationFault {
 public:
  explicit ScopedAllocationFault(int nth, AllocationKind kinds = AllocationKind::kAny);
  ~ScopedAllocationFault();
  ScopedAllocationFault(const ScopedAllocationFault&) = delete;
  ScopedAllocationFault& operator=(const ScopedAllocationFault&) = delete;

  // Whether the failure has happened (there were at least `nth` allocations).
  bool fired() const;
};

}  // namespace wdm
