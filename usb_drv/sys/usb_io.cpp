// Create and close of handles on the device and its pipes, and the device
// control codes.
#include <cstddef>

#include "usb_drv/sys/usb_drv.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace {

// Answers opens, closes and device control codes on the device, completing the request itself in
// nearly all paths. Create binds a file object to a pipe record through FsContext and FsContext2,
// and Close undoes the counts that Create took. ProcessIoctl gates a control request on the device
// state, then RunControlCode packs it into a ControlRequest and picks a handler, which returns a
// status and sets the byte count. ConfigLock guards the interface list, the pipe records and the
// Selecting flag, so that opens, pipe lookups and interface selections cannot cross. The handlers
// never complete the request themselves: ProcessIoctl does that after they return.
NTSTATUS CompleteWith(PIRP Irp, NTSTATUS Status) {
  Irp->IoStatus.Status = Status;
  Irp->IoStatus.Information = 0;
  IoCompleteRequest(Irp, IO_NO_INCREMENT);
  return Status;
}

// A descriptor by control code: read into the system buffer, 5-second limit.
NTSTATUS DescriptorRequest(PDEVICE_OBJECT DeviceObject, PIRP Irp, UCHAR Type, UCHAR Index, USHORT LanguageId,
                           ULONG Length) {
  // The URB comes from nonpaged pool because the USB stack may touch it at raised IRQL. It is
  // freed below on success and failure alike.
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  RtlZeroMemory(urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST));
  // The descriptor lands straight in the system buffer, which for a buffered code is also where
  // the input was. A caller must therefore have taken its input values out before this call, as
  // GetStringDescriptor does by passing them as arguments.
  UsbBuildGetDescriptorRequest(urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), Type, Index, LanguageId,
                               Irp->AssociatedIrp.SystemBuffer, nullptr, Length, nullptr);
  NTSTATUS ntStatus = CallUSBDTimeout(DeviceObject, urb);
  if (NT_SUCCESS(ntStatus)) {
    // After the transfer this field holds the bytes really moved, which can be fewer than Length;
    // that is the number copied back to the program.
    Irp->IoStatus.Information = urb->UrbControlDescriptorRequest.TransferBufferLength;
    // Other success codes are folded into STATUS_SUCCESS. STATUS_PENDING counts as success for
    // NT_SUCCESS, and ProcessIoctl would leave a request with that status uncompleted.
    ntStatus = STATUS_SUCCESS;
  }
  ExFreePool(urb);
  return ntStatus;
}

// Copies byte by byte, so the buffer needs no alignment; the caller must have checked that four
// bytes are there.
ULONG ReadU32(const void* Buffer) {
  ULONG value;
  RtlCopyMemory(&value, Buffer, sizeof value);
  return value;
}

void WriteU32(void* Buffer, ULONG Value) { RtlCopyMemory(Buffer, &Value, sizeof Value); }

// The pipe entry `PipeNumber` of the selected interface, copied under the
// lock so that an interface selection or a stop cannot free it under us.
bool SelectedPipeEntry(PDEVICE_EXTENSION pdx, ULONG PipeNumber, USBD_PIPE_INFORMATION* Entry) {
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  // The block is null when no interface list exists or the current index lies past its end, so
  // both cases end as "not found" rather than as a read outside the list.
  PUSBD_INTERFACE_INFORMATION block = pdx->InterfaceList && pdx->CurrentInterfaceIndex < pdx->InterfaceListCount
                                          ? pdx->InterfaceList[pdx->CurrentInterfaceIndex]
                                          : nullptr;
  const bool found = block && PipeNumber < block->NumberOfPipes;
  // A copy by value: the caller goes on to send USB requests with it after the lock is released,
  // when the block itself may be freed.
  if (found) *Entry = *PipeEntry(block, PipeNumber);
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  return found;
}

// Input must hold two bytes, which SelectInterfaceCode has checked. The Selecting flag, not the
// lock, protects the long part, since a spin lock raises to DISPATCH_LEVEL and cannot be held
// across work that may wait.
NTSTATUS SelectInterfaceByCode(PDEVICE_OBJECT DeviceObject, const UCHAR* Input) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  // A new selection frees the pipe records: refused while a handle names one
  // or a transfer uses one, and new pipe handles wait until it is done.
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  const bool busy = pdx->OpenHandleCount > 0 || pdx->SyncTransfers > 0 || pdx->Selecting;
  // Test and set happen under one hold of the lock, so of two selections arriving together one
  // gets the flag and the other returns STATUS_DEVICE_BUSY.
  if (!busy) pdx->Selecting = TRUE;
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  if (busy) return STATUS_DEVICE_BUSY;
  CancelPendingIo(DeviceObject);
  const NTSTATUS ntStatus = SelectInterface(DeviceObject, Input[0], Input[1]);
  // Runs whether or not the selection worked. While CancelAllCount is non-zero ProcessIoctl
  // answers STATUS_CANCELLED, so a path that skipped this would leave the device refusing control
  // codes.
  InterlockedDecrement(&pdx->CancelAllCount);
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  pdx->Selecting = FALSE;
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  return ntStatus;
}

// One control request: the device, the request and its buffer lengths.
struct ControlRequest {
  // RunControlCode fills these fields by position, so their order here and in its initializer must
  // stay the same.
  PDEVICE_OBJECT DeviceObject;
  PIRP Irp;
  PDEVICE_EXTENSION pdx;
  // The system buffer, shared by input and output. It is null when both lengths are zero, hence
  // the null tests in the handlers beside the length tests.
  PUCHAR buffer;
  ULONG code;
  ULONG inputLength;
  ULONG outputLength;
};

NTSTATUS GetDriverVersion(const ControlRequest& r) {
  Trace("IOCTL_GET_DRIVER_VERSION\n");
  // The length must be exactly 3, one byte per part of the version; a larger buffer is refused
  // too.
  if (r.outputLength != 3 || !r.buffer) return STATUS_INVALID_PARAMETER;
  r.buffer[0] = r.buffer[1] = r.buffer[2] = 1;
  r.Irp->IoStatus.Information = 3;
  return STATUS_SUCCESS;
}

NTSTATUS GetDeviceDescriptor(const ControlRequest& r) {
  Trace("IOCTL_GET_DEVICE_DESCRIPTOR\n");
  if (r.outputLength < sizeof(USB_DEVICE_DESCRIPTOR) || !r.buffer) return STATUS_INVALID_PARAMETER;
  // Asks for the fixed descriptor size even if the program's buffer is larger, so no more than
  // that is transferred.
  return DescriptorRequest(r.DeviceObject, r.Irp, USB_DEVICE_DESCRIPTOR_TYPE, 0, 0, sizeof(USB_DEVICE_DESCRIPTOR));
}

NTSTATUS GetConfigDescriptor(const ControlRequest& r) {
  Trace("IOCTL_GET_CONFIG_DESCRIPTOR\n");
  if (!r.buffer) return STATUS_INVALID_PARAMETER;
  // The program's buffer size is the request length. A program can ask for the 9-byte header
  // first, read the total length from it and call again with a buffer of that size.
  return DescriptorRequest(r.DeviceObject, r.Irp, USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, r.outputLength);
}

NTSTATUS GetStringDescriptor(const ControlRequest& r) {
  Trace("IOCTL_GET_STRING_DESCRIPTOR\n");
  if (r.inputLength < sizeof(StringDescriptorRequestRecord) || r.outputLength < 1 || !r.buffer) {
    return STATUS_INVALID_PARAMETER;
  }
  // The language id is built from two bytes because it sits unaligned at offset 1: bytes 0x09 and
  // 0x04 give 0x09 | 0x0400 = 0x0409.
  return DescriptorRequest(r.DeviceObject, r.Irp, USB_STRING_DESCRIPTOR_TYPE, r.buffer[0],
                           static_cast<USHORT>(r.buffer[1] | (r.buffer[2] << 8)), r.outputLength);
}

NTSTATUS GetPipeInfo(const ControlRequest& r) {
  Trace("IOCTL_GET_PIPE_INFO\n");
  // The smallest accepted buffer is a block with one pipe, so the fixed part always fits.
  if (r.outputLength < GET_USBD_INTERFACE_SIZE(1) || !r.buffer) return STATUS_INVALID_PARAMETER;
  PDEVICE_EXTENSION pdx = r.pdx;
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PUSBD_INTERFACE_INFORMATION block = pdx->InterfaceList && pdx->CurrentInterfaceIndex < pdx->InterfaceListCount
                                          ? pdx->InterfaceList[pdx->CurrentInterfaceIndex]
                                          : nullptr;
  // Only the block itself goes out, however large the caller's buffer.
  const ULONG copied = block ? (r.outputLength < block->Length ? r.outputLength : block->Length) : 0;
  if (block) RtlCopyMemory(r.buffer, block, copied);
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  if (!block) return STATUS_INVALID_PARAMETER;
  r.Irp->IoStatus.Information = copied;
  return STATUS_SUCCESS;
}

// IOCTL_RESET_PIPE and IOCTL_ABORT_PIPE.
NTSTATUS ResetOrAbortPipe(const ControlRequest& r) {
  const bool reset = r.code == IOCTL_RESET_PIPE;
  Trace(reset ? "IOCTL_RESET_PIPE\n" : "IOCTL_ABORT_PIPE\n");
  USBD_PIPE_INFORMATION entry;
  // The tests run left to right: the buffer is read only once its length and pointer have passed,
  // and entry is filled only if the last test succeeds.
  if (r.inputLength != sizeof(ULONG) || !r.buffer || !SelectedPipeEntry(r.pdx, ReadU32(r.buffer), &entry)) {
    return STATUS_INVALID_PARAMETER;
  }
  return reset ? ResetPipe(r.DeviceObject, entry) : AbortPipe(r.DeviceObject, entry);
}

// IOCTL_BULK_READ and IOCTL_BULK_WRITE.
NTSTATUS BulkRequest(const ControlRequest& r) {
  // The buffered input carries the pipe number, while the data travels through the MDL. For both
  // directions the data length is outputLength, as these are direct-method codes.
  if (r.inputLength < sizeof(ULONG) || !r.buffer) return STATUS_INVALID_PARAMETER;
  ULONG count = 0;
  const ULONG pipe = ReadU32(r.buffer);
  const NTSTATUS ntStatus = r.code == IOCTL_BULK_READ
                                ? BulkRead(r.DeviceObject, pipe, r.Irp->MdlAddress, r.outputLength, &count)
                                : BulkWrite(r.DeviceObject, pipe, r.Irp->MdlAddress, r.outputLength, &count);
  if (NT_SUCCESS(ntStatus)) r.Irp->IoStatus.Information = count;
  return ntStatus;
}

NTSTATUS SelectInterfaceCode(const ControlRequest& r) {
  Trace("IOCTL_SELECT_INTERFACE\n");
  // Exactly two bytes, because SelectInterfaceByCode reads Input[0] and Input[1] without a length
  // of its own.
  if (r.inputLength != 2 || !r.buffer) return STATUS_INVALID_PARAMETER;
  return SelectInterfaceByCode(r.DeviceObject, r.buffer);
}

NTSTATUS GetDevicePowerState(const ControlRequest& r) {
  if (r.outputLength != sizeof(ULONG) || !r.buffer) return STATUS_INVALID_PARAMETER;
  Trace("IOCTL_GET_DEVICE_POWER_STATE: 0x%x\n", r.pdx->DevicePowerState);
  WriteU32(r.buffer, static_cast<ULONG>(r.pdx->DevicePowerState));
  r.Irp->IoStatus.Information = sizeof(ULONG);
  return STATUS_SUCCESS;
}

NTSTATUS ResetParentPortCode(const ControlRequest& r) {
  Trace("IOCTL_RESET_PARENT_PORT\n");
  return ResetParentPort(r.DeviceObject);
}

NTSTATUS GetParentPortStatusCode(const ControlRequest& r) {
  Trace("IOCTL_GET_PARENT_PORT_STATUS\n");
  if (r.outputLength != sizeof(ULONG) || !r.buffer) return STATUS_INVALID_PARAMETER;
  ULONG portStatus = 0;
  const NTSTATUS ntStatus = GetParentPortStatus(r.DeviceObject, &portStatus);
  // The buffer and the byte count are touched only on success, so a failed query returns no data.
  if (NT_SUCCESS(ntStatus)) {
    WriteU32(r.buffer, portStatus);
    r.Irp->IoStatus.Information = sizeof(ULONG);
  }
  return ntStatus;
}

NTSTATUS GetUsbdiVersion(const ControlRequest& r) {
  if (r.outputLength < sizeof(ULONG) || !r.buffer) return STATUS_INVALID_PARAMETER;
  WriteU32(r.buffer, UsbdVersion.USBDI_Version);
  r.Irp->IoStatus.Information = sizeof(ULONG);
  return STATUS_SUCCESS;
}

NTSTATUS CyclePortCode(const ControlRequest& r) {
  Trace("IOCTL_CYCLE_PORT\n");
  return CyclePort(r.DeviceObject);
}

NTSTATUS GetProperty(const ControlRequest& r) {
  Trace("IOCTL_GET_PROPERTY\n");
  if (r.outputLength < sizeof(PropertyRecord) || !r.buffer) return STATUS_INVALID_PARAMETER;
  // Every byte of the record is written, so nothing of the pool goes out.
  PropertyRecord record = {};
  record.RenumOnHibernate = static_cast<std::uint8_t>(r.pdx->RenumOnHibernate & 0xFF);
  record.MaxTransfer = r.pdx->MaxTransfer;
  RtlCopyMemory(r.buffer, &record, sizeof record);
  r.Irp->IoStatus.Information = sizeof record;
  return STATUS_SUCCESS;
}

NTSTATUS SetProperty(const ControlRequest& r) {
  Trace("IOCTL_SET_PROPERTY\n");
  if (r.inputLength < sizeof(PropertyRecord)) return STATUS_INVALID_PARAMETER;
  return STATUS_SUCCESS;  // nothing is stored
}

// Runs one control code; sets the request's information on success.
NTSTATUS RunControlCode(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  const ControlRequest r{DeviceObject,
                         Irp,
                         ExtensionOf(DeviceObject),
                         static_cast<PUCHAR>(Irp->AssociatedIrp.SystemBuffer),
                         stack->Parameters.DeviceIoControl.IoControlCode,
                         stack->Parameters.DeviceIoControl.InputBufferLength,
                         stack->Parameters.DeviceIoControl.OutputBufferLength};
  // The full code is compared, access bits included. The two property codes share function 0x163
  // and differ just there: 0x22058C reads and 0x22858C writes.
  switch (r.code) {
    case IOCTL_GET_DRIVER_VERSION:
      return GetDriverVersion(r);
    case IOCTL_GET_DEVICE_DESCRIPTOR:
      return GetDeviceDescriptor(r);
    case IOCTL_GET_CONFIG_DESCRIPTOR:
      return GetConfigDescriptor(r);
    case IOCTL_GET_STRING_DESCRIPTOR:
      return GetStringDescriptor(r);
    case IOCTL_GET_PIPE_INFO:
      return GetPipeInfo(r);
    case IOCTL_RESET_PIPE:
    case IOCTL_ABORT_PIPE:
      return ResetOrAbortPipe(r);
    case IOCTL_VENDOR_REQUEST:
      return VendorRequest(DeviceObject, Irp);
    case IOCTL_VENDOR_OR_CLASS_REQUEST:
      return VendorOrClassRequest(DeviceObject, Irp);
    case IOCTL_BULK_READ:
    case IOCTL_BULK_WRITE:
      return BulkRequest(r);
    case IOCTL_SELECT_INTERFACE:
      return SelectInterfaceCode(r);
    case IOCTL_GET_DEVICE_POWER_STATE:
      return GetDevicePowerState(r);
    case IOCTL_RESET_PARENT_PORT:
      return ResetParentPortCode(r);
    case IOCTL_GET_PARENT_PORT_STATUS:
      return GetParentPortStatusCode(r);
    case IOCTL_GET_USBDI_VERSION:
      return GetUsbdiVersion(r);
    case IOCTL_CYCLE_PORT:
      return CyclePortCode(r);
    case IOCTL_UNNAMED_112:
    case IOCTL_UNNAMED_113:
      return STATUS_SUCCESS;
    case IOCTL_GET_PROPERTY:
      return GetProperty(r);
    case IOCTL_SET_PROPERTY:
      return SetProperty(r);
    default:
      return STATUS_INVALID_PARAMETER;
  }
}

}  // namespace

// An open without a name is for control requests and leaves both contexts null; an open with a
// name must resolve to a pipe. The status is decided before the request is completed, since the
// request may not be touched afterwards.
NTSTATUS Create(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("Create\n");
  IncrementIoCount(DeviceObject);
  PFILE_OBJECT fileObject = IoGetCurrentIrpStackLocation(Irp)->FileObject;
  NTSTATUS ntStatus = STATUS_SUCCESS;
  if (pdx->PnPstate != eStarted) {
    ntStatus = STATUS_DELETE_PENDING;
  } else {
    fileObject->FsContext = nullptr;
    fileObject->FsContext2 = nullptr;
    if (fileObject->FileName.Length) {
      // The lookup and the counts happen together, so that no interface
      // selection can free the pipe in between.
      KIRQL irql;
      KeAcquireSpinLock(&pdx->ConfigLock, &irql);
      PIPE_INFO* pipe = pdx->Selecting ? nullptr : USB_PipeWithName(DeviceObject, &fileObject->FileName);
      if (pdx->Selecting) {
        ntStatus = STATUS_DEVICE_BUSY;
      } else if (!pipe) {
        ntStatus = STATUS_INVALID_PARAMETER;
      } else {
        fileObject->FsContext = pipe;
        // The table is remembered beside the pipe because the pipe record lives in it. The
        // reference taken next keeps that memory until Close, even if RemoveDevice has meanwhile
        // detached the table from the extension.
        fileObject->FsContext2 = pdx->PipeTableBlock;
        InterlockedIncrement(&pdx->PipeTableBlock->References);
        InterlockedIncrement(&pipe->OpenCount);
        // A non-zero OpenHandleCount makes SelectInterfaceByCode refuse, so a new selection cannot
        // free a pipe that a handle names.
        InterlockedIncrement(&pdx->OpenHandleCount);
      }
      KeReleaseSpinLock(&pdx->ConfigLock, irql);
    }
  }
  CompleteWith(Irp, ntStatus);
  Trace("Exit Create (%x)\n", ntStatus);
  DecrementIoCount(DeviceObject);
  return ntStatus;
}

// Succeeds in any device state, so that a handle can be closed after the device has gone.
NTSTATUS Close(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("Close\n");
  IncrementIoCount(DeviceObject);
  PFILE_OBJECT fileObject = IoGetCurrentIrpStackLocation(Irp)->FileObject;
  auto* pipe = static_cast<PIPE_INFO*>(fileObject->FsContext);
  auto* table = static_cast<PIPE_TABLE*>(fileObject->FsContext2);
  if (pipe) {
    KIRQL irql;
    KeAcquireSpinLock(&pdx->ConfigLock, &irql);
    // A count already at zero means the pipe was closed by other means. Lowering the counts again
    // would take them below zero and upset the busy test of an interface selection.
    const bool open = pipe->OpenCount > 0;
    if (open) {
      InterlockedDecrement(&pdx->OpenHandleCount);
      InterlockedDecrement(&pipe->OpenCount);
    }
    KeReleaseSpinLock(&pdx->ConfigLock, irql);
    if (open) {
      Trace("closing pipe %x\n", TraceValue(pipe));
    } else {
      ASSERT(pdx->PnPstate == eSurpriseRemoved);
      Trace("Pipe %x was already closed \n", TraceValue(pipe));
    }
    fileObject->FsContext = nullptr;
    fileObject->FsContext2 = nullptr;
    // Balances the reference from Create, also when the pipe was already closed. The contexts are
    // cleared first, so that nothing reaches the table through this file object afterwards.
    ReleasePipeTable(table);
  }
  CompleteWith(Irp, STATUS_SUCCESS);
  Trace("Exit Close (%x)\n", 0);
  DecrementIoCount(DeviceObject);
  return STATUS_SUCCESS;
}

NTSTATUS ProcessIoctl(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Irp->IoStatus.Status = STATUS_SUCCESS;
  Irp->IoStatus.Information = 0;
  IncrementIoCount(DeviceObject);
  NTSTATUS ntStatus;
  // The state is tested after IncrementIoCount, so a removal that waits for requests in flight
  // also waits for this one.
  if (pdx->PnPstate != eStarted) {
    ntStatus = STATUS_DELETE_PENDING;
    Trace("ProcessIoctl : device not started, returning 0x%0X\n", ntStatus);
  } else if (pdx->CancelAllCount) {
    ntStatus = STATUS_CANCELLED;
    Trace("ProcessIoctl : cancel all requests set, returning 0x%0X\n", ntStatus);
  } else {
    ntStatus = RunControlCode(DeviceObject, Irp);
  }
  Irp->IoStatus.Status = ntStatus;
  // On failure no bytes may be reported, whatever a handler had set.
  if (!NT_SUCCESS(ntStatus)) Irp->IoStatus.Information = 0;
  if (ntStatus == STATUS_PENDING) {
    IoMarkIrpPending(Irp);
  } else {
    // From here on the request belongs to the I/O manager; only the local status is used below.
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
  }
  DecrementIoCount(DeviceObject);
  return ntStatus;
}
