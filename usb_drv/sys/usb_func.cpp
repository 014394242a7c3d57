// The work of the device control codes that talk to the bus: pipe reset and
// abort, vendor and class control transfers, synchronous bulk transfers, and
// the parent hub port.
#include "usb_drv/sys/usb_drv.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace {

// Looks for the handle among the pipes of the currently selected interface; no other field of the
// entry is compared. With no interface selected the block is null, the loop does not run and the
// answer is false.
bool IsValidPipe(PDEVICE_OBJECT DeviceObject, const USBD_PIPE_INFORMATION& PipeEntry) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PUSBD_INTERFACE_INFORMATION block = pdx->InterfaceList && pdx->CurrentInterfaceIndex < pdx->InterfaceListCount
                                          ? pdx->InterfaceList[pdx->CurrentInterfaceIndex]
                                          : nullptr;
  bool valid = false;
  for (ULONG i = 0; block && i < block->NumberOfPipes; ++i) {
    // The parameter hides the helper function of the same name, so the global qualifier is needed.
    if (::PipeEntry(block, i)->PipeHandle == PipeEntry.PipeHandle) valid = true;
  }
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  return valid;
}

// Shared body of pipe reset and abort, which differ only in the function code and the trace text.
// The handle is checked against the current selection before anything is allocated, and an unknown
// one yields STATUS_INVALID_PARAMETER without reaching the bus.
NTSTATUS PipeRequest(PDEVICE_OBJECT DeviceObject, const USBD_PIPE_INFORMATION& PipeEntry, USHORT Function, PCSTR Name) {
  Trace(Function == URB_FUNCTION_RESET_PIPE ? "%s() Reset Pipe %x\n" : "%s() Abort Pipe %x\n", Name,
        PipeEntry.PipeHandle);
  if (!IsValidPipe(DeviceObject, PipeEntry)) {
    Trace("%s() Invalid Pipe %x!\n", Name, PipeEntry.PipeHandle);
    return STATUS_INVALID_PARAMETER;
  }
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_PIPE_REQUEST), kPoolTag));
  if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
  RtlZeroMemory(urb, sizeof(URB_PIPE_REQUEST));
  urb->UrbHeader.Length = sizeof(URB_PIPE_REQUEST);
  urb->UrbHeader.Function = Function;
  urb->UrbPipeRequest.PipeHandle = PipeEntry.PipeHandle;
  // The call is synchronous, so the block can be freed as soon as it returns, whatever the status.
  const NTSTATUS ntStatus = CallUSBD(DeviceObject, urb);
  ExFreePool(urb);
  Trace(NT_SUCCESS(ntStatus) ? "%s() SUCCESS, ntStatus =0x%x\n" : "%s() FAILED, ntStatus =0x%x\n", Name, ntStatus);
  return ntStatus;
}

// An internal request to the parent port, without buffers, waited for.
NTSTATUS PortRequest(PDEVICE_OBJECT DeviceObject, ULONG Code, PULONG PortStatus, PCSTR Name, PCSTR CallTrace,
                     PCSTR WaitTrace, PCSTR WaitedTrace) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("enter %s\n", Name);
  KEVENT event;
  // The event and the status block live on this stack frame, and the bus side writes to them at
  // completion. The routine may therefore not return while the request is pending, which is why
  // the wait below has no timeout.
  KeInitializeEvent(&event, NotificationEvent, FALSE);
  IO_STATUS_BLOCK ioStatus = {};
  // TRUE makes this an internal device control request, the kind the port codes require. The I/O
  // manager frees the request when it completes, so there is no release here.
  PIRP irp =
      IoBuildDeviceIoControlRequest(Code, pdx->TopOfStackDeviceObject, nullptr, 0, nullptr, 0, TRUE, &event, &ioStatus);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
  if (PortStatus) {
    *PortStatus = 0;
    // The port driver takes the result pointer from the first argument, not from an output buffer.
    // It goes into the next stack location, the one the lower driver will see, and must be set
    // before the request is sent.
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = PortStatus;
  }
  Trace("%s", CallTrace);
  NTSTATUS ntStatus = IoCallDriver(pdx->TopOfStackDeviceObject, irp);
  Trace("%s() return from IoCallDriver USBD %x\n", Name, ntStatus);
  // Only a pending request is waited for, and its final status then comes from the status block.
  // Otherwise the value returned by IoCallDriver is already final.
  if (ntStatus == STATUS_PENDING) {
    Trace("%s", WaitTrace);
    const NTSTATUS waited = KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
    // Unlike the two texts printed through "%s", this one is itself a format and must hold exactly
    // one %x for the wait status.
    Trace(WaitedTrace, waited);
    ntStatus = ioStatus.Status;
  }
  return ntStatus;
}

// The synchronous bulk transfer of IOCTL_BULK_READ and IOCTL_BULK_WRITE.
NTSTATUS BulkTransfer(PDEVICE_OBJECT DeviceObject, ULONG PipeNumber, PMDL Mdl, ULONG Length, PULONG Count,
                      BOOLEAN Read) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(Read ? "Entered BulkRead\n" : "Entered BulkWrite\n");
  *Count = 0;
  // The pipe entry is copied, and the transfer counted, under the lock: no
  // selection or stop frees what this transfer uses.
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PUSBD_INTERFACE_INFORMATION block = pdx->InterfaceList && pdx->CurrentInterfaceIndex < pdx->InterfaceListCount
                                          ? pdx->InterfaceList[pdx->CurrentInterfaceIndex]
                                          : nullptr;
  // With two pipes, numbers 0 and 1 pass and 2 does not. A selection under way also refuses the
  // transfer, so none starts on pipes about to be replaced.
  const bool present = block && PipeNumber < block->NumberOfPipes && !pdx->Selecting;
  USBD_PIPE_INFORMATION entry = {};
  if (present) {
    entry = *PipeEntry(block, PipeNumber);
    InterlockedIncrement(&pdx->SyncTransfers);
  }
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  if (!present) return STATUS_UNSUCCESSFUL;
  // Takes the count back on every path out of the routine, the parameter errors below included. It
  // runs without the configuration lock, so the decrement has to be interlocked.
  ScopeExit uncount([pdx] { InterlockedDecrement(&pdx->SyncTransfers); });

  if (USB_ENDPOINT_DIRECTION_IN(entry.EndpointAddress) != (Read != FALSE) ||
      (entry.PipeType != UsbdPipeTypeBulk && entry.PipeType != UsbdPipeTypeInterrupt)) {
    return STATUS_INVALID_PARAMETER;
  }
  if (entry.PipeHandle == 0) return STATUS_UNSUCCESSFUL;
  // The limit is the one recorded for this pipe; a longer transfer is refused, not split. Exactly
  // the maximum is still accepted.
  if (Length > entry.MaximumTransferSize) return STATUS_INVALID_PARAMETER;

  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_BULK_OR_INTERRUPT_TRANSFER), kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  RtlZeroMemory(urb, sizeof(URB_BULK_OR_INTERRUPT_TRANSFER));
  // Reads allow short transfers, so a device that sends less than Length still succeeds and Count
  // tells how much arrived.
  UsbBuildInterruptOrBulkTransferRequest(urb, sizeof(URB_BULK_OR_INTERRUPT_TRANSFER), entry.PipeHandle, nullptr, Mdl,
                                         Length, Read ? USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK : 0,
                                         nullptr);
  const NTSTATUS ntStatus = CallUSBD(DeviceObject, urb);
  if (!NT_SUCCESS(ntStatus)) {
    Trace(Read ? "BulkRead failed\n" : "BulkWrite failed\n");
  } else {
    *Count = urb->UrbBulkOrInterruptTransfer.TransferBufferLength;
    Trace(Read ? "Successfully read 0x%x bytes\n" : "Successfully wrote 0x%x bytes\n", *Count);
  }
  ExFreePool(urb);
  return ntStatus;
}

}  // namespace

// Needs only the handle from the entry, which is passed by value, so no lock or table reference is
// held for it.
NTSTATUS ResetPipe(PDEVICE_OBJECT DeviceObject, USBD_PIPE_INFORMATION PipeEntry) {
  return PipeRequest(DeviceObject, PipeEntry, URB_FUNCTION_RESET_PIPE, "ResetPipe");
}

// Abort cancels the transfers outstanding on the pipe, whereas reset clears the pipe's error
// state; both take the same checked path.
NTSTATUS AbortPipe(PDEVICE_OBJECT DeviceObject, USBD_PIPE_INFORMATION PipeEntry) {
  return PipeRequest(DeviceObject, PipeEntry, URB_FUNCTION_ABORT_PIPE, "AbortPipe");
}

// PortStatus must not be null: PortRequest accepts null for requests without a result, but this
// routine reads the value for its trace.
NTSTATUS GetParentPortStatus(PDEVICE_OBJECT DeviceObject, PULONG PortStatus) {
  const NTSTATUS ntStatus =
      PortRequest(DeviceObject, IOCTL_INTERNAL_USB_GET_PORT_STATUS, PortStatus, "GetParentPortStatus",
                  "GetParentPortStatus() calling USBD port status api\n", "Wait for single object\n",
                  "GetParentPortStatus() Wait for single object, returned %x\n");
  Trace("GetParentPortStatus() Port status = %x\n", *PortStatus);
  Trace("Exit GetParentPortStatus (%x)\n", ntStatus);
  return ntStatus;
}

NTSTATUS ResetParentPort(PDEVICE_OBJECT DeviceObject) {
  const NTSTATUS ntStatus =
      PortRequest(DeviceObject, IOCTL_INTERNAL_USB_RESET_PORT, nullptr, "ResetParentPort",
                  "ResetParentPort() calling USBD enable port api\n", "ResetParentPort() Wait for single object\n",
                  "ResetParentPort() Wait for single object, returned %x\n");
  Trace("Exit ResetParentPort (%x)\n", ntStatus);
  return ntStatus;
}

// Has the hub port behave as if the device were unplugged and plugged in again, so a success here
// is followed by the device's removal and a fresh start.
NTSTATUS CyclePort(PDEVICE_OBJECT DeviceObject) {
  const NTSTATUS ntStatus = PortRequest(
      DeviceObject, IOCTL_INTERNAL_USB_CYCLE_PORT, nullptr, "CyclePort", "CyclePort() calling USBD enable port api\n",
      "CyclePort() Wait for single object\n", "CyclePort() Wait for single object, returned %x\n");
  Trace("Exit CyclePort (%x)\n", ntStatus);
  return ntStatus;
}

// Sends a vendor request to the device itself, with the data stage in the system buffer. The input
// must be exactly one record long. The request is not completed here: the routine sets only its
// information, on success, and returns the status.
NTSTATUS VendorRequest(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  Trace("Enter VendorRequest\n");
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  auto* buffer = static_cast<PUCHAR>(Irp->AssociatedIrp.SystemBuffer);
  if (stack->Parameters.DeviceIoControl.InputBufferLength != sizeof(VendorRequestRecord) || !buffer) {
    return STATUS_INVALID_PARAMETER;
  }
  VendorRequestRecord record;
  // The record is copied out first because a device-to-host data stage writes over the start of
  // this same buffer.
  RtlCopyMemory(&record, buffer, sizeof record);
  const bool in = record.Direction != 0;
  // The data stage stays inside the system buffer: device to host at most the
  // caller's output, host to device at most the one data byte of the record.
  const ULONG limit = in ? stack->Parameters.DeviceIoControl.OutputBufferLength : 1;
  // For example, reading 18 bytes into a 64-byte output passes, while sending 2 bytes is refused,
  // as the record carries only one.
  if (record.Length > limit) return STATUS_INVALID_PARAMETER;

  auto* urb =
      static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST), kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  RtlZeroMemory(urb, sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST));
  // Incoming data lands at the start of the buffer, where the caller's output is taken from;
  // outgoing data is read from the record's Data field in place.
  UsbBuildVendorRequest(urb, URB_FUNCTION_VENDOR_DEVICE, sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                        in ? USBD_TRANSFER_DIRECTION_IN : 0, 0, record.Request, record.Value, record.Index,
                        in ? buffer : buffer + offsetof(VendorRequestRecord, Data), nullptr, record.Length, nullptr);
  const NTSTATUS ntStatus = CallUSBDTimeout(DeviceObject, urb);
  if (NT_SUCCESS(ntStatus)) {
    // The information is what the caller gets back, so never more than its
    // output (a host-to-device stage moves bytes that are no output).
    const ULONG transferred = urb->UrbControlVendorClassRequest.TransferBufferLength;
    const ULONG outputLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    // Sending 1 byte with no output buffer gives the smaller of 1 and 0, so the information is 0
    // and nothing is copied back.
    Irp->IoStatus.Information = transferred < outputLength ? transferred : outputLength;
    Trace("Successfully transfered 0x%x bytes\n", transferred);
  }
  ExFreePool(urb);
  return ntStatus;
}

// Covers class and vendor requests to the device, an interface, an endpoint or another recipient.
// Unlike VendorRequest, it moves the data through the request's memory list, and the output buffer
// length sets the size of the data stage in both directions.
NTSTATUS VendorOrClassRequest(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  Trace("Enter VendorOrClassRequest\n");
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  auto* buffer = static_cast<PUCHAR>(Irp->AssociatedIrp.SystemBuffer);
  if (stack->Parameters.DeviceIoControl.InputBufferLength != sizeof(VendorOrClassRequestRecord) || !buffer) {
    return STATUS_INVALID_PARAMETER;
  }
  VendorOrClassRequestRecord record;
  RtlCopyMemory(&record, buffer, sizeof record);
  auto* urb =
      static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST), kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  // Frees the block on the parameter errors below as well as at the normal end, so no return needs
  // its own release.
  ScopeExit freeUrb([urb] { ExFreePool(urb); });
  RtlZeroMemory(urb, sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST));

  const ULONG flags = USBD_SHORT_TRANSFER_OK | (record.Direction ? USBD_TRANSFER_DIRECTION_IN : 0);
  // Type and recipient are checked apart: combined, a recipient above 3
  // would land on another type's function.
  if ((record.RequestType != 1 && record.RequestType != 2) || record.Recipient > 3) return STATUS_INVALID_PARAMETER;
  USHORT function;
  // Type and recipient form one number: class (1) to an endpoint (2) gives 1 * 4 | 2 = 6, and
  // vendor (2) to another recipient (3) gives 2 * 4 | 3 = 11.
  switch ((record.RequestType * 4) | record.Recipient) {
    case 4:
      function = URB_FUNCTION_CLASS_DEVICE;
      break;
    case 5:
      function = URB_FUNCTION_CLASS_INTERFACE;
      break;
    case 6:
      function = URB_FUNCTION_CLASS_ENDPOINT;
      break;
    case 7:
      function = URB_FUNCTION_CLASS_OTHER;
      break;
    case 8:
      function = URB_FUNCTION_VENDOR_DEVICE;
      break;
    case 9:
      function = URB_FUNCTION_VENDOR_INTERFACE;
      break;
    case 10:
      function = URB_FUNCTION_VENDOR_ENDPOINT;
      break;
    case 11:
      function = URB_FUNCTION_VENDOR_OTHER;
      break;
    default:
      return STATUS_INVALID_PARAMETER;
  }
  // The buffer pointer is null because the memory list describes the data; the bus takes one or
  // the other.
  UsbBuildVendorRequest(urb, function, sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST), flags, 0, record.Request,
                        record.Value, record.Index, nullptr, Irp->MdlAddress,
                        stack->Parameters.DeviceIoControl.OutputBufferLength, nullptr);
  const NTSTATUS ntStatus = CallUSBDTimeout(DeviceObject, urb);
  if (NT_SUCCESS(ntStatus)) {
    // Must be read while the block still exists; the scope guard frees it only on return.
    Irp->IoStatus.Information = urb->UrbControlVendorClassRequest.TransferBufferLength;
    Trace("Successfully transfered 0x%x bytes\n", urb->UrbControlVendorClassRequest.TransferBufferLength);
  }
  return ntStatus;
}

// Waits for the transfer to finish, unlike DispatchRead. Count is zeroed at the start and receives
// the bytes moved only on success.
NTSTATUS BulkRead(PDEVICE_OBJECT DeviceObject, ULONG PipeNumber, PMDL Mdl, ULONG Length, PULONG Count) {
  return BulkTransfer(DeviceObject, PipeNumber, Mdl, Length, Count, TRUE);
}

NTSTATUS BulkWrite(PDEVICE_OBJECT DeviceObject, ULONG PipeNumber, PMDL Mdl, ULONG Length, PULONG Count) {
  return BulkTransfer(DeviceObject, PipeNumber, Mdl, Length, Count, FALSE);
}
