// Reads and writes on pipes: one bulk-or-interrupt transfer per request,
// asynchronous, at most one in flight per pipe.
#include "usb_drv/sys/usb_drv.h"

namespace {

// Completes the request with zero bytes and returns the same status, so the dispatch result and
// the request agree. The caller must not touch the request afterwards, and must have released the
// pipe's spin lock first, because completion runs the routines of the drivers above.
NTSTATUS Refuse(PIRP Irp, NTSTATUS Status) {
  Irp->IoStatus.Status = Status;
  Irp->IoStatus.Information = 0;
  IoCompleteRequest(Irp, IO_NO_INCREMENT);
  return Status;
}

// The completion routine only records, frees its transfer request and lets go
// of the pipe; the request goes on upwards with its status.
NTSTATUS ReadWriteComplete(PDEVICE_OBJECT DeviceObject, PIRP Irp, BOOLEAN Read) {
  PFILE_OBJECT fileObject = IoGetCurrentIrpStackLocation(Irp)->FileObject;
  auto* pOurPipeInfo = static_cast<PIPE_INFO*>(fileObject->FsContext);
  auto* table = static_cast<PIPE_TABLE*>(fileObject->FsContext2);
  KIRQL irql;
  // The slot is emptied under the lock before the transfer request is freed, so whoever looks at
  // the pipe under this lock never finds a dangling pointer. From the release on, another read or
  // write may claim the pipe, hence the local copy of the pointer.
  KeAcquireSpinLock(&pOurPipeInfo->Lock, &irql);
  ASSERT(pOurPipeInfo->BaseIrp == Irp);
  PURB urb = pOurPipeInfo->Urb;
  pOurPipeInfo->Urb = nullptr;
  pOurPipeInfo->BaseIrp = nullptr;
  KeReleaseSpinLock(&pOurPipeInfo->Lock, irql);

  // A completion routine that lets the request travel on has to pass the pending mark up itself,
  // or the level above would miss that the lower driver returned pending.
  if (Irp->PendingReturned) IoMarkIrpPending(Irp);
  // The bus has replaced the requested length with the bytes really moved: a read of 512 bytes
  // answered with 13 leaves 13 here, which becomes the information. It must be read before the
  // request block is freed.
  const ULONG transferred = urb->UrbBulkOrInterruptTransfer.TransferBufferLength;
  TraceTransfers("ReadWriteComplete():  Length 0x%08X decimal %d\n   Status 0x%08X, %s\n", transferred, transferred,
                 urb->UrbHeader.Status, Read ? "Read" : "Write");
  if (NT_SUCCESS(Irp->IoStatus.Status)) Irp->IoStatus.Information = transferred;
  ExFreePool(urb);
  // This may free the table and the pipe record in it, so neither may be used below this line.
  ReleasePipeTable(table);
  const NTSTATUS ntStatus = Irp->IoStatus.Status;
  // Last: once the count is down the device may be removed.
  DecrementIoCount(DeviceObject);
  TraceTransfers("Exit ReadWriteComplete(), ntStatus = 0x%x\n\n", ntStatus);
  return ntStatus;
}

// The device object comes from the context given to IoSetCompletionRoutine; the routine's own
// first parameter is ignored.
NTSTATUS ReadComplete(PDEVICE_OBJECT, PIRP Irp, PVOID Context) {
  return ReadWriteComplete(static_cast<PDEVICE_OBJECT>(Context), Irp, TRUE);
}

NTSTATUS WriteComplete(PDEVICE_OBJECT, PIRP Irp, PVOID Context) {
  return ReadWriteComplete(static_cast<PDEVICE_OBJECT>(Context), Irp, FALSE);
}

}  // namespace

NTSTATUS DispatchRead(PDEVICE_OBJECT DeviceObject, PIRP Irp) { return ReadWrite(DeviceObject, Irp, TRUE); }

NTSTATUS DispatchWrite(PDEVICE_OBJECT DeviceObject, PIRP Irp) { return ReadWrite(DeviceObject, Irp, FALSE); }

// Checks the handle, claims the pipe's single transfer slot under its lock, then passes the same
// request down to the bus. A second request on a busy pipe is refused, not queued. Each refusal
// completes the request here; once it is sent down, the completion routine does the cleanup.
NTSTATUS ReadWrite(PDEVICE_OBJECT DeviceObject, PIRP Irp, BOOLEAN Read) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("Enter ReadWrite\n");
  if (pdx->PnPstate != eStarted) {
    Trace("ReadWrite() can't accept requests, returning 0x%0X\n", STATUS_DELETE_PENDING);
    return Refuse(Irp, STATUS_DELETE_PENDING);
  }
  if (pdx->CancelAllCount) {
    Trace("ReadWrite() : cancel all requests set, returning 0x%0X\n", STATUS_CANCELLED);
    return Refuse(Irp, STATUS_CANCELLED);
  }
  Irp->IoStatus.Information = 0;
  PFILE_OBJECT fileObject = IoGetCurrentIrpStackLocation(Irp)->FileObject;
  auto* pOurPipeInfo = static_cast<PIPE_INFO*>(fileObject->FsContext);
  auto* table = static_cast<PIPE_TABLE*>(fileObject->FsContext2);
  ASSERT(pOurPipeInfo != ((void*)0));
  // A handle on the device, the wrong direction, or a pipe of a selection
  // that has since been replaced.
  if (pOurPipeInfo) ASSERT(pOurPipeInfo->bRead == Read);
  // The order matters: a null pipe must be caught before its direction is read. The
  // compare-exchange of 0 with 0 changes nothing and serves as an atomic read of the stale mark.
  if (!pOurPipeInfo || pOurPipeInfo->bRead != Read || InterlockedCompareExchange(&table->Stale, 0, 0)) {
    Trace("ReadWrite() Rejecting on invalid pipeHandle 0x%x decimal %d\n", TraceValue(pOurPipeInfo),
          TraceValue(pOurPipeInfo));
    return Refuse(Irp, STATUS_INVALID_HANDLE);
  }

  KIRQL irql;
  // Testing the slot and filling it happen under one hold of the lock; otherwise two requests
  // could both find the pipe free.
  KeAcquireSpinLock(&pOurPipeInfo->Lock, &irql);
  if (pOurPipeInfo->Urb || pOurPipeInfo->BaseIrp) {
    KeReleaseSpinLock(&pOurPipeInfo->Lock, irql);
    Trace("ReadWrite() Rejecting on device busy\n");
    return Refuse(Irp, STATUS_DEVICE_BUSY);
  }
  PUSBD_PIPE_INFORMATION pipeHandle = &pOurPipeInfo->PipeInformation;
  ASSERT(pipeHandle->PipeHandle == pOurPipeInfo->USBD_PipeHandle);
  ASSERT(((pipeHandle->PipeType == UsbdPipeTypeBulk) || (pipeHandle->PipeType == UsbdPipeTypeInterrupt)));
  // A request without a memory list counts as a transfer of zero bytes and passes the size check.
  const ULONG length = Irp->MdlAddress ? MmGetMdlByteCount(Irp->MdlAddress) : 0;
  if (length > pipeHandle->MaximumTransferSize) {
    KeReleaseSpinLock(&pOurPipeInfo->Lock, irql);
    Trace("ReadWrite() Rejecting because requested transfer size %X is larger than %X\n", length,
          pipeHandle->MaximumTransferSize);
    return Refuse(Irp, STATUS_INVALID_PARAMETER);
  }
  PURB urb = USB_BuildAsyncRequest(DeviceObject, Irp, pipeHandle, Read);
  if (!urb) {
    Trace("ReadWrite()failed to alloc urb\n");
    KeReleaseSpinLock(&pOurPipeInfo->Lock, irql);
    return Refuse(Irp, STATUS_INSUFFICIENT_RESOURCES);
  }
  // From here the pipe counts as busy until the completion routine clears both fields.
  pOurPipeInfo->Urb = urb;
  pOurPipeInfo->BaseIrp = Irp;
  InterlockedIncrement(&table->References);  // the transfer's own, dropped by its completion
  KeReleaseSpinLock(&pOurPipeInfo->Lock, irql);

  PIO_STACK_LOCATION nextStack = IoGetNextIrpStackLocation(Irp);
  ASSERT(nextStack != ((void*)0));
  nextStack->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
  nextStack->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
  nextStack->Parameters.Others.Argument1 = urb;
  // The three TRUE values have the routine run on success, error and cancellation alike, so the
  // slot, the table reference and the I/O count are given back in each case.
  IoSetCompletionRoutine(Irp, Read ? ReadComplete : WriteComplete, DeviceObject, TRUE, TRUE, TRUE);

  Trace("ReadWrite about to IoCallDriver\n");
  // Counted before the call, because the completion routine, which takes the count down again, can
  // run before IoCallDriver returns. After the call the request and its transfer block may be
  // gone, so only the returned status is used.
  IncrementIoCount(DeviceObject);
  const NTSTATUS ntStatus = IoCallDriver(pdx->TopOfStackDeviceObject, Irp);
  Trace("ReadWrite after IoCallDriver status 0x%x (%s)\n", ntStatus,
        ntStatus == STATUS_PENDING ? "STATUS_PENDING" : "Error!");
  Trace("ReadWrite() Exit\n");
  return ntStatus;
}

// Runs with the pipe's spin lock held, so the block must come from nonpaged pool. Returns null
// when that fails; otherwise the block lives until the completion routine frees it.
PURB USB_BuildAsyncRequest(PDEVICE_OBJECT, PIRP Irp, PUSBD_PIPE_INFORMATION PipeHandle, BOOLEAN Read) {
  const ULONG length = Irp->MdlAddress ? MmGetMdlByteCount(Irp->MdlAddress) : 0;
  constexpr ULONG size = sizeof(URB_BULK_OR_INTERRUPT_TRANSFER);
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, size, kPoolTag));
  TraceTransfers("Enter USB_BuildAsyncRequest() len = 0x%x decimal %d \n siz = 0x%x urb 0x%x\n Pipehandle 0x%x\n",
                 length, length, size, TraceValue(urb), TraceValue(PipeHandle));
  if (!urb) return nullptr;
  RtlZeroMemory(urb, size);
  UsbBuildInterruptOrBulkTransferRequest(urb, static_cast<USHORT>(size), PipeHandle->PipeHandle, nullptr,
                                         Irp->MdlAddress, length,
                                         USBD_SHORT_TRANSFER_OK | (Read ? USBD_TRANSFER_DIRECTION_IN : 0), nullptr);
  TraceTransfers("USB_BuildAsyncRequest() Init async urb Length = 0x%x decimal %d, buf = 0x%x\n", length, length,
                 TraceValue(Irp->MdlAddress));
  TraceTransfers("exit USB_BuildAsyncRequest\n");
  return urb;
}
