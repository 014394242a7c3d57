// Synchronous submission of one request block to the bus: CallUSBD waits as
// long as it takes, CallUSBDTimeout gives up after 5 seconds (on the
// platform's clock) and then waits for the cancelled request to come back
// before freeing it.
#include "usb_drv/sys/usb_drv.h"

namespace {

// What the completion routine hands back to the waiting submitter.
struct CallContext {
  PKEVENT Event;
  NTSTATUS Status;
};

enum class TimeLimit { kNone, kFiveSeconds };

NTSTATUS Submit(PDEVICE_OBJECT DeviceObject, PURB Urb, TimeLimit limit) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  if (KeGetCurrentIrql() > APC_LEVEL) {
    TraceAlways("EX: Pageable code called at IRQL %d\n", KeGetCurrentIrql());
    ASSERT(FALSE);
  }
  ASSERT(KeGetCurrentIrql() == 0);
  if (limit == TimeLimit::kFiveSeconds) Trace("enter CallUSBDTimeout\n");

  KEVENT event;
  KeInitializeEvent(&event, NotificationEvent, FALSE);
  CallContext context = {&event, STATUS_SUCCESS};
  PIRP irp = IoAllocateIrp(pdx->TopOfStackDeviceObject->StackSize, FALSE);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;

  PIO_STACK_LOCATION nextStack = IoGetNextIrpStackLocation(irp);
  ASSERT(nextStack != ((void*)0));
  nextStack->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
  nextStack->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
  nextStack->Parameters.Others.Argument1 = Urb;
  IoSetCompletionRoutine(irp, CallUSBDComplete, &context, TRUE, TRUE, TRUE);

  const NTSTATUS callStatus = IoCallDriver(pdx->TopOfStackDeviceObject, irp);
  NTSTATUS ntStatus;
  if (limit == TimeLimit::kNone) {
    KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
    ntStatus = context.Status;
    Trace("CallUSBD() URB status = %x ntStatus = %x irp %x\n", Urb->UrbHeader.Status, ntStatus, context.Status);
    if (!NT_SUCCESS(ntStatus)) Trace("CallUSBD FAILED (%x)\n", ntStatus);
  } else {
    Trace("CallUSBDTimeout() return from IoCallDriver USBD %x\n", callStatus);
    LARGE_INTEGER timeout;
    timeout.QuadPart = -50000000;  // 5 s, relative
    if (KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout) == STATUS_TIMEOUT) {
      ntStatus = STATUS_IO_TIMEOUT;
      // The request may only be freed once its completion routine has run.
      IoCancelIrp(irp);
      KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
    } else {
      ntStatus = context.Status;
    }
    Trace("CallUSBDTimeout() URB status = %x status = %x irp status %x\n", Urb->UrbHeader.Status, ntStatus,
          context.Status);
    if (!NT_SUCCESS(ntStatus)) Trace("exit CallUSBDTimeout FAILED (%x)\n", ntStatus);
  }
  IoFreeIrp(irp);
  return ntStatus;
}

}  // namespace

NTSTATUS CallUSBD(PDEVICE_OBJECT DeviceObject, PURB Urb) { return Submit(DeviceObject, Urb, TimeLimit::kNone); }

NTSTATUS CallUSBDTimeout(PDEVICE_OBJECT DeviceObject, PURB Urb) {
  return Submit(DeviceObject, Urb, TimeLimit::kFiveSeconds);
}

NTSTATUS CallUSBDComplete(PDEVICE_OBJECT, PIRP Irp, PVOID Context) {
  auto* context = static_cast<CallContext*>(Context);
  context->Status = Irp->IoStatus.Status;
  KeSetEvent(context->Event, IO_NO_INCREMENT, FALSE);
  // The request stays with the submitter, which frees it.
  return STATUS_MORE_PROCESSING_REQUIRED;
}
