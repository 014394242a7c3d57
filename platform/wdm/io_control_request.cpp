// IoBuildDeviceIoControlRequest: device control IRPs a driver sends to the
// stack below it and waits for on its event.
#include <algorithm>
#include <cstring>

#include "platform/wdm/ex.h"
#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/io.h"

// The I/O manager owns the returned IRP, so the driver sends it and must not free it.
// FinishThreaded in irp.cpp copies buffered output back, fills `io_status`, frees the IRP and sets
// `event` last; all three caller objects must stay valid until then.
PIRP IoBuildDeviceIoControlRequest(ULONG code, PDEVICE_OBJECT device, PVOID input, ULONG input_length, PVOID output,
                                   ULONG output_length, BOOLEAN internal, PKEVENT event, PIO_STATUS_BLOCK io_status) {
  if (wdm::internal::AllocationFails(wdm::AllocationKind::kIrp)) return nullptr;
  IRP* irp = wdm::internal::AllocateIrp(device->StackSize, wdm::internal::IrpOwner::kThreaded);
  IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
  next->MajorFunction = internal ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
  next->Parameters.DeviceIoControl.OutputBufferLength = output_length;
  next->Parameters.DeviceIoControl.InputBufferLength = input_length;
  next->Parameters.DeviceIoControl.IoControlCode = code;

  const ULONG method = METHOD_FROM_CTL_CODE(code);
  if (method == METHOD_NEITHER) {
    next->Parameters.DeviceIoControl.Type3InputBuffer = input;
    irp->UserBuffer = output;
  } else {
    // Input (and, buffered, the output) in a system buffer.
    const ULONG system_length = method == METHOD_BUFFERED ? std::max(input_length, output_length) : input_length;
    // One buffered block serves both directions and takes the larger length: 8 bytes in and 64 out
    // give 64. With a length of 0, SystemBuffer stays null.
    if (system_length) {
      void* buffer = ExAllocatePoolWithTag(NonPagedPool, system_length, MakePoolTag('I', 'o', 'S', 'B'));
      if (!buffer) {
        wdm::internal::FreeIrp(irp);
        return nullptr;
      }
      // Bytes past the input read as 0 even if the driver reports more output than it wrote.
      std::memset(buffer, 0, system_length);
      if (input && input_length) std::memcpy(buffer, input, input_length);
      irp->AssociatedIrp.SystemBuffer = buffer;
    }
    if (method == METHOD_BUFFERED) {
      wdm::internal::HeaderOf(irp)->threaded_output = output;
      wdm::internal::HeaderOf(irp)->threaded_output_length = output_length;
    } else if (output && output_length && !IoAllocateMdl(output, output_length, FALSE, FALSE, irp)) {
      // Only the system buffer and the IRP need undoing: IoAllocateMdl sets irp->MdlAddress
      // itself, and only when it succeeds.
      if (irp->AssociatedIrp.SystemBuffer) ExFreePool(irp->AssociatedIrp.SystemBuffer);
      wdm::internal::FreeIrp(irp);
      return nullptr;
    }
  }
  irp->UserIosb = io_status;
  irp->UserEvent = event;
  irp->RequestorMode = KernelMode;
  return irp;
}
