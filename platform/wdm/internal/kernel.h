// What the parts of the simulated kernel share and drivers never see: fault
// reports, allocation-failure checks, the I/O manager's records of IRPs and
// device objects.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/wdm/io.h"
#include "platform/wdm/verifier.h"

namespace wdm {
class Machine;
}

namespace wdm::internal {

class DeviceNode;

// Records a verifier report (verifier.h) and prints it to the debugger output
// and stderr.
void ReportFault(const std::string& text);

// Appends text to the captured debugger output (what DbgPrint prints).
void PrintDebugText(const std::string& text);

// Whether this allocation must fail (an injected fault, verifier.h).
bool AllocationFails(AllocationKind kind);

// While it lives, allocations of this thread are the system's own (a bus
// making its device objects) and never fail by injection.
class SystemAllocationScope {
 public:
  SystemAllocationScope();
  ~SystemAllocationScope();
  SystemAllocationScope(const SystemAllocationScope&) = delete;
  SystemAllocationScope& operator=(const SystemAllocationScope&) = delete;
};

// Who gets an IRP back when its completion has run through every location.
enum class IrpOwner {
  kDriver,    // IoAllocateIrp: its owner's completion routine must stop the walk
  kThreaded,  // IoBuildDeviceIoControlRequest: the I/O manager signals and frees it
  kManager,   // sent by a simulated manager: `on_final` takes the result and frees it
};

// The I/O manager's record in front of every IRP (same allocation).
struct alignas(16) IrpHeader {
  IrpOwner owner = IrpOwner::kDriver;
  std::size_t block_bytes = 0;
  // True from the first IoCallDriver until the IRP is back with its owner.
  std::atomic<bool> in_flight{false};
  // True while IoCompleteRequest walks the locations; cleared when a routine
  // stops the walk.
  std::atomic<bool> completing{false};
  bool power_start_next = false;       // PoStartNextPowerIrp seen (power IRPs)
  std::function<void(IRP*)> on_final;  // kManager
  // kThreaded: where the caller's buffered output goes.
  PVOID threaded_output = nullptr;
  ULONG threaded_output_length = 0;
};

IrpHeader* HeaderOf(IRP* irp);
// A new IRP with `stack_size` locations; never fails (the system's own IRPs).
IRP* AllocateIrp(CCHAR stack_size, IrpOwner owner);
// Frees an IRP without the checks of IoFreeIrp.
void FreeIrp(IRP* irp);

}  // namespace wdm::internal

// The I/O manager's record of a device object (opaque to drivers).
struct DEVOBJ_EXTENSION {
  DEVICE_OBJECT* device = nullptr;
  bool deleted = false;                       // IoDeleteDevice was called
  DEVICE_OBJECT* attached_to = nullptr;       // the device this one sits on
  wdm::internal::DeviceNode* node = nullptr;  // physical device objects: their device node
  std::string instance_id;                    // physical device objects: "USB\VID_...\n"
};
