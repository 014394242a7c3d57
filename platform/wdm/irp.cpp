// IRPs: allocation, passing down, completion and cancellation.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/wdm/ex.h"
#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/io.h"

namespace wdm::internal {
namespace {

// Rounded up so that the IRP behind the header keeps the strictest ordinary alignment. With an
// alignment of 16, a 100-byte header would take (100 + 15) / 16 * 16 = 112 bytes.
constexpr std::size_t kHeaderBytes =
    (sizeof(IrpHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

std::size_t BlockBytes(CCHAR stack_size) {
  return kHeaderBytes + sizeof(IRP) + static_cast<std::size_t>(stack_size) * sizeof(IO_STACK_LOCATION);
}

// A cancelled IRP without the cancel flag is still judged by its status, so a cancelled and failed
// one runs a routine set for either cancel or error.
bool ShouldInvoke(const IRP* irp, UCHAR control) {
  if (irp->Cancel && (control & SL_INVOKE_ON_CANCEL)) return true;
  if (NT_SUCCESS(irp->IoStatus.Status)) return (control & SL_INVOKE_ON_SUCCESS) != 0;
  return (control & SL_INVOKE_ON_ERROR) != 0;
}

// The event comes last because the waiting driver may drop its status block and event as soon as
// it wakes. The event pointer is read out before FreeIrp, since the IRP is gone by then.
void FinishThreaded(IRP* irp) {
  IrpHeader* header = HeaderOf(irp);
  if (irp->AssociatedIrp.SystemBuffer) {
    // NT_ERROR lets warnings through, so a partial result still reaches the caller's buffer.
    if (header->threaded_output && !NT_ERROR(irp->IoStatus.Status)) {
      // Information comes from the lower driver and is capped: 100 reported against a 64-byte
      // output copies 64.
      const std::size_t n = std::min<std::size_t>(irp->IoStatus.Information, header->threaded_output_length);
      std::memcpy(header->threaded_output, irp->AssociatedIrp.SystemBuffer, n);
    }
    ExFreePool(irp->AssociatedIrp.SystemBuffer);
  }
  if (irp->MdlAddress) IoFreeMdl(irp->MdlAddress);
  if (irp->UserIosb) *irp->UserIosb = irp->IoStatus;
  PKEVENT event = irp->UserEvent;
  FreeIrp(irp);
  if (event) KeSetEvent(event, IO_NO_INCREMENT, FALSE);
}

// The walk has passed the top location: the IRP goes to its owner.
void FinalCompletion(IRP* irp) {
  IrpHeader* header = HeaderOf(irp);
  // Cleared while the header still exists, as the manager and threaded branches free it. For a
  // driver's IRP this also lets a later IoFreeIrp through.
  header->in_flight = false;
  header->completing = false;
  switch (header->owner) {
    case IrpOwner::kManager: {
      // Moved out first: it frees the IRP, and its header with it.
      std::function<void(IRP*)> on_final = std::move(header->on_final);
      on_final(irp);
      return;
    }
    case IrpOwner::kThreaded:
      FinishThreaded(irp);
      return;
    case IrpOwner::kDriver:
      ReportFault(
          "an IRP from IoAllocateIrp completed past its top location: no completion routine of its "
          "owner stopped it, so nobody frees it");
      return;
  }
}

}  // namespace

// Valid only for an IRP from AllocateIrp, which puts the header directly in front of it.
IrpHeader* HeaderOf(IRP* irp) { return reinterpret_cast<IrpHeader*>(reinterpret_cast<std::byte*>(irp) - kHeaderBytes); }

// Header, IRP and stack locations share one block, so a single FreeIrp releases them all. The
// header is constructed after the zeroing because it has members, such as `on_final`, that need
// their constructors.
IRP* AllocateIrp(CCHAR stack_size, IrpOwner owner) {
  const std::size_t bytes = BlockBytes(stack_size);
  auto* block = static_cast<std::byte*>(::operator new(bytes));
  std::memset(block, 0, bytes);
  auto* header = new (block) IrpHeader;
  header->owner = owner;
  header->block_bytes = bytes;
  auto* irp = reinterpret_cast<IRP*>(block + kHeaderBytes);
  auto* stack = reinterpret_cast<IO_STACK_LOCATION*>(irp + 1);
  irp->Type = IO_TYPE_IRP;
  irp->Size = static_cast<USHORT>(sizeof(IRP) + static_cast<std::size_t>(stack_size) * sizeof(IO_STACK_LOCATION));
  irp->StackCount = stack_size;
  // Starts one past the top, with no location current. For a stack of 3 this is 4 and the pointer
  // is stack + 3; the first IoCallDriver moves to 3 and stack[2].
  irp->CurrentLocation = static_cast<CHAR>(stack_size + 1);
  irp->Tail.Overlay.CurrentStackLocation = stack + stack_size;
  return irp;
}

void FreeIrp(IRP* irp) {
  IrpHeader* header = HeaderOf(irp);
  header->~IrpHeader();
  ::operator delete(static_cast<void*>(header));
}

}  // namespace wdm::internal

using wdm::internal::HeaderOf;
using wdm::internal::IrpHeader;
using wdm::internal::ReportFault;

// The owner kDriver is what lets IoFreeIrp accept this IRP later. The driver's own completion
// routine has to stop the completion, or FinalCompletion reports a fault.
PIRP IoAllocateIrp(CCHAR stack_size, BOOLEAN) {
  if (stack_size < 1) {
    ReportFault("IoAllocateIrp with " + std::to_string(stack_size) + " stack locations");
    return nullptr;
  }
  if (wdm::internal::AllocationFails(wdm::AllocationKind::kIrp)) return nullptr;
  return wdm::internal::AllocateIrp(stack_size, wdm::internal::IrpOwner::kDriver);
}

void IoFreeIrp(PIRP irp) {
  IrpHeader* header = HeaderOf(irp);
  if (header->in_flight) {
    // Freeing it would leave the lower driver writing into freed memory.
    ReportFault("IoFreeIrp of an IRP a lower driver still holds (it has not come back to its owner)");
    return;
  }
  if (header->owner != wdm::internal::IrpOwner::kDriver) {
    ReportFault("IoFreeIrp of an IRP the I/O manager owns");
    return;
  }
  wdm::internal::FreeIrp(irp);
}

// The completion fields are cleared so that the current location's routine does not run a second
// time for the copy, and so that a pending mark does not travel down.
void IoCopyCurrentIrpStackLocationToNext(PIRP irp) {
  IO_STACK_LOCATION* current = IoGetCurrentIrpStackLocation(irp);
  IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
  *next = *current;
  next->CompletionRoutine = nullptr;
  next->Context = nullptr;
  next->Control = 0;
}

// The routine goes into the next lower location, which the completion walk reads on its way up.
// Call it after IoCopyCurrentIrpStackLocationToNext, which would erase it, and before
// IoCallDriver, which moves on.
void IoSetCompletionRoutine(PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context, BOOLEAN invoke_on_success,
                            BOOLEAN invoke_on_error, BOOLEAN invoke_on_cancel) {
  IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
  next->CompletionRoutine = routine;
  next->Context = context;
  next->Control = 0;
  if (invoke_on_success) next->Control |= SL_INVOKE_ON_SUCCESS;
  if (invoke_on_error) next->Control |= SL_INVOKE_ON_ERROR;
  if (invoke_on_cancel) next->Control |= SL_INVOKE_ON_CANCEL;
}

// The atomic exchange settles the race between cancelling and completing: only one side gets the
// non-null routine back, and that side deals with the IRP.
PDRIVER_CANCEL IoSetCancelRoutine(PIRP irp, PDRIVER_CANCEL routine) {
  return __atomic_exchange_n(&irp->CancelRoutine, routine, __ATOMIC_SEQ_CST);
}

NTSTATUS IoCallDriver(PDEVICE_OBJECT device, PIRP irp) {
  // Location 1 is the lowest. An IRP with 2 locations starts at 3 and can be passed down twice; a
  // third call is refused here.
  if (irp->CurrentLocation <= 1) {
    ReportFault("IoCallDriver with no stack location left (the IRP was allocated too small)");
    irp->IoStatus.Status = STATUS_INVALID_PARAMETER;
    return STATUS_INVALID_PARAMETER;
  }
  IrpHeader* header = HeaderOf(irp);
  // True only when the owner sends the IRP, not when a driver further down forwards it. From here
  // IoFreeIrp refuses the IRP until it is back at its owner.
  if (irp->CurrentLocation == irp->StackCount + 1) header->in_flight = true;
  IoSetNextIrpStackLocation(irp);
  IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
  // Kept in the location because IoCompleteRequest and IoCancelIrp later read it to tell a routine
  // which device it runs for.
  stack->DeviceObject = device;
  const UCHAR major = stack->MajorFunction;
  if (major > IRP_MJ_MAXIMUM_FUNCTION) {
    ReportFault("IoCallDriver with major function " + std::to_string(major));
    return STATUS_INVALID_PARAMETER;
  }
  return device->DriverObject->MajorFunction[major](device, irp);
}

// Walks from the current location up to the top. Each turn pops one location and runs the routine
// the driver above stored in it, if its flags fit the outcome; a routine can stop the walk, and a
// later call resumes it from where it stood.
void IoCompleteRequest(PIRP irp, CCHAR) {
  IrpHeader* header = HeaderOf(irp);
  if (irp->IoStatus.Status == STATUS_PENDING) {
    ReportFault("IoCompleteRequest with STATUS_PENDING");
  }
  if (header->completing.exchange(true)) {
    ReportFault("IoCompleteRequest of an IRP that is already being completed (completed twice)");
    return;
  }
  if (irp->CancelRoutine) {
    ReportFault("IoCompleteRequest of an IRP whose cancel routine is still set");
  }
  while (irp->CurrentLocation <= irp->StackCount) {
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    irp->PendingReturned = (stack->Control & SL_PENDING_RETURNED) != 0;
    const PIO_COMPLETION_ROUTINE routine = stack->CompletionRoutine;
    PVOID context = stack->Context;
    const UCHAR control = stack->Control;
    // All that is needed was copied out above, since the wiped location may be filled again when a
    // routine resends the IRP.
    std::memset(static_cast<void*>(stack), 0, sizeof *stack);
    IoSkipCurrentIrpStackLocation(irp);
    const bool at_top = irp->CurrentLocation == irp->StackCount + 1;
    if (routine && wdm::internal::ShouldInvoke(irp, control)) {
      // At the top there is no location above, because the owner that allocated the IRP has none,
      // so its routine gets a null device.
      DEVICE_OBJECT* device = at_top ? nullptr : IoGetCurrentIrpStackLocation(irp)->DeviceObject;
      // A routine that returns STATUS_MORE_PROCESSING_REQUIRED owns the IRP
      // again (its owner may free it at once), so the IRP is marked as back
      // before the call and not touched after such a return.
      if (at_top) header->in_flight = false;
      // Cleared so that a routine that keeps the IRP can complete it again later. If the flag is
      // found set after the call, the routine completed the IRP and still let the walk go on.
      header->completing = false;
      if (routine(device, irp, context) == STATUS_MORE_PROCESSING_REQUIRED) return;
      if (header->completing.exchange(true)) {
        ReportFault("IoCompleteRequest of an IRP that a completion routine completed again (completed twice)");
        return;
      }
    } else if (irp->PendingReturned && !at_top) {
      // With no routine run at this level, the pending mark is carried up here; a routine that
      // does run has to do so itself from PendingReturned.
      IoMarkIrpPending(irp);
    }
  }
  wdm::internal::FinalCompletion(irp);
}

// FALSE means only that no cancel routine was set; Cancel stays TRUE for drivers that check it.
// The IRP is not touched after the routine, which may have completed and freed it.
BOOLEAN IoCancelIrp(PIRP irp) {
  KIRQL irql;
  IoAcquireCancelSpinLock(&irql);
  irp->Cancel = TRUE;
  const PDRIVER_CANCEL routine = IoSetCancelRoutine(irp, nullptr);
  if (!routine) {
    IoReleaseCancelSpinLock(irql);
    return FALSE;
  }
  // Stored before the call because the routine needs it to release the cancel lock at the right
  // IRQL.
  irp->CancelIrql = irql;
  DEVICE_OBJECT* device =
      irp->CurrentLocation <= irp->StackCount ? IoGetCurrentIrpStackLocation(irp)->DeviceObject : nullptr;
  routine(device, irp);  // releases the cancel spin lock
  return TRUE;
}

// Describes the caller's memory in place, with the mapped address equal to the original, so that
// memory must outlive the list. Only the first list is attached to the IRP; later ones are not
// chained and stay with the caller.
PMDL IoAllocateMdl(PVOID address, ULONG length, BOOLEAN, BOOLEAN, PIRP irp) {
  if (wdm::internal::AllocationFails(wdm::AllocationKind::kMdl)) return nullptr;
  auto* mdl = new (std::nothrow) MDL{};
  if (!mdl) return nullptr;
  mdl->Size = static_cast<CSHORT>(sizeof(MDL));
  mdl->MappedSystemVa = address;
  mdl->StartVa = address;
  mdl->ByteCount = length;
  if (irp && !irp->MdlAddress) irp->MdlAddress = mdl;
  return mdl;
}

// Frees the list, not the memory it describes, and leaves irp->MdlAddress as it was.
void IoFreeMdl(PMDL mdl) { delete mdl; }
