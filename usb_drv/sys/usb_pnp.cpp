// Plug and play: the device's state, its start (descriptors, registry
// parameters, configuration), stop and removal.
#include <cstddef>
#include <iterator>

#include "usb_drv/sys/usb_drv.h"

namespace {

// Handles the plug and play requests of the device and moves PnPstate, which Create and
// ProcessIoctl read to decide whether they accept work. DispatchPnP takes one I/O count per
// request, and the helper it chooses gives that count back exactly once and sends the request on
// to the lower driver. A start is finished on the way back up, where StartDevice reads the
// descriptors and configures the device. A stop cancels I/O and closes the configuration, and a
// removal waits for the I/O count to drain before it frees what the extension owns and deletes the
// device.
PCSTR PnPMinorName(UCHAR minor) {
  // Indexed by the minor code, so the position of a name is its value: 0x00 is the start, 0x17 the
  // surprise removal. Gaps in the numbering need their placeholder entries to keep later names in
  // place.
  static constexpr PCSTR kNames[] = {"IRP_MN_START_DEVICE",
                                     "IRP_MN_QUERY_REMOVE_DEVICE",
                                     "IRP_MN_REMOVE_DEVICE",
                                     "IRP_MN_CANCEL_REMOVE_DEVICE",
                                     "IRP_MN_STOP_DEVICE",
                                     "IRP_MN_QUERY_STOP_DEVICE",
                                     "IRP_MN_CANCEL_STOP_DEVICE",
                                     "IRP_MN_QUERY_DEVICE_RELATIONS",
                                     "IRP_MN_QUERY_INTERFACE",
                                     "IRP_MN_QUERY_CAPABILITIES",
                                     "IRP_MN_QUERY_RESOURCES",
                                     "IRP_MN_QUERY_RESOURCE_REQUIREMENTS",
                                     "IRP_MN_QUERY_DEVICE_TEXT",
                                     "IRP_MN_FILTER_RESOURCE_REQUIREMENTS",
                                     "Unknown! 0x0E??",
                                     "IRP_MN_READ_CONFIG",
                                     "IRP_MN_WRITE_CONFIG",
                                     "IRP_MN_EJECT",
                                     "IRP_MN_SET_LOCK",
                                     "IRP_MN_QUERY_ID",
                                     "IRP_MN_QUERY_PNP_DEVICE_STATE",
                                     "IRP_MN_QUERY_BUS_INFORMATION",
                                     "IRP_MN_DEVICE_USAGE_NOTIFICATION",
                                     "IRP_MN_SURPRISE_REMOVAL",
                                     "Unknown! 0x18??",
                                     "Unknown! 0x19??",
                                     "Unknown! 0x20??"};
  // A code past the table is named, not read from beyond it.
  return minor < std::size(kNames) ? kNames[minor] : "Unknown!";
}

PCSTR PnPStateName(PNP_STATE state) {
  static constexpr PCSTR kNames[] = {"eRemoved",
                                     "eStarted",
                                     "eRemovePending",
                                     "eSurpriseRemoved",
                                     "eStopPending",
                                     "eStopped",
                                     "End of PnPState String Array!"};
  // The last entry is a fallback, not a state, so the valid range is 0 to 5. A value of 6 or
  // above, or a negative one, yields the fallback.
  return state >= 0 && static_cast<std::size_t>(state) < std::size(kNames) - 1 ? kNames[state] : kNames[6];
}

// Any level other than PASSIVE_LEVEL prints as DISPATCH_LEVEL, APC_LEVEL included.
PCSTR IrqlName() { return KeGetCurrentIrql() == PASSIVE_LEVEL ? "PASSIVE_LEVEL" : "DISPATCH_LEVEL"; }

NTSTATUS PassDown(PDEVICE_EXTENSION pdx, PIRP Irp) {
  // The lower driver gets this driver's own stack location, which saves a copy but rules out a
  // completion routine here. After the call the request may already be complete and must not be
  // touched.
  IoSkipCurrentIrpStackLocation(Irp);
  return IoCallDriver(pdx->TopOfStackDeviceObject, Irp);
}

// Frees the descriptors read at a start (a restart reads them again).
void FreeDescriptors(PDEVICE_EXTENSION pdx) {
  if (pdx->ConfigDescriptors) {
    for (ULONG i = 0; i < pdx->ConfigDescriptorCount; ++i) {
      // An entry is null when a start broke off before reading that descriptor; StartDevice zeroes
      // the array so that this test holds.
      if (pdx->ConfigDescriptors[i]) ExFreePool(pdx->ConfigDescriptors[i]);
    }
    ExFreePool(pdx->ConfigDescriptors);
    // Clearing the pointers and the count lets this run again without harm, as happens when a
    // removal follows a failed start.
    pdx->ConfigDescriptors = nullptr;
    pdx->ConfigDescriptorCount = 0;
  }
  if (pdx->DeviceDescriptor) {
    ExFreePool(pdx->DeviceDescriptor);
    pdx->DeviceDescriptor = nullptr;
  }
}

NTSTATUS StartCompletionRoutine(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID) {
  Trace("*****************************\n");
  Trace("StartCompletionRoutine enter at IRQL %s with IoStatus 0x%x\n", IrqlName(), Irp->IoStatus.Status);
  // If the lower drivers failed to start the device there is nothing to talk to: StartDevice is
  // skipped and their error stays in the request.
  if (!NT_SUCCESS(Irp->IoStatus.Status)) return STATUS_SUCCESS;
  if (Irp->PendingReturned) IoMarkIrpPending(Irp);
  const NTSTATUS ntStatus = StartDevice(DeviceObject);
  // The outcome of StartDevice replaces the lower driver's success, so a device that cannot be
  // configured is reported as a failed start.
  Irp->IoStatus.Status = ntStatus;
  return ntStatus;
}

NTSTATUS QueryCapabilitiesCompletionRoutine(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("QueryCapabilitiesCompletionRoutine at IRQL %s with ntStatus 0x%x\n", IrqlName(), Irp->IoStatus.Status);
  if (Irp->PendingReturned) IoMarkIrpPending(Irp);
  if (!NT_SUCCESS(Irp->IoStatus.Status)) return STATUS_SUCCESS;
  PIO_STACK_LOCATION IrpStack = IoGetCurrentIrpStackLocation(Irp);
  ASSERT(IrpStack->MajorFunction == IRP_MJ_PNP);
  ASSERT(IrpStack->MinorFunction == IRP_MN_QUERY_CAPABILITIES);
  PDEVICE_CAPABILITIES capabilities = IrpStack->Parameters.DeviceCapabilities.Capabilities;
  // Set on the way up, after the lower drivers have filled the structure, so that they cannot
  // overwrite it. The copy kept in the extension includes this change.
  capabilities->SurpriseRemovalOK = TRUE;
  RtlCopyMemory(&pdx->DeviceCapabilities, capabilities, sizeof(DEVICE_CAPABILITIES));
  Trace("************ Device Capabilites ************\n");
  Trace("SystemWake = 0x%x\n", capabilities->SystemWake);
  Trace("DeviceWake = 0x%x\n", capabilities->DeviceWake);
  Trace("SystemWake = %s\n", SystemPowerStateName(capabilities->SystemWake));
  Trace("DeviceWake = %s\n", DevicePowerStateName(capabilities->DeviceWake));
  Trace("Device Address: 0x%x\n", capabilities->Address);
  for (int i = PowerSystemUnspecified; i < PowerSystemMaximum; ++i) {
    Trace("Dev State Map: sys st %s = dev st %s\n", SystemPowerStateName(i),
          DevicePowerStateName(capabilities->DeviceState[i]));
  }
  Irp->IoStatus.Status = STATUS_SUCCESS;
  return STATUS_SUCCESS;
}

// Passes the request down with a completion routine that runs on its way
// back up.
NTSTATUS PassDownWatched(PDEVICE_OBJECT DeviceObject, PIRP Irp, PIO_COMPLETION_ROUTINE routine) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  // A copy, not a skip: the completion routine is stored in the next stack location, which must
  // therefore be separate from this driver's own. The three TRUE values below call it on success,
  // error and cancel.
  IoCopyCurrentIrpStackLocationToNext(Irp);
  IoSetCompletionRoutine(Irp, routine, DeviceObject, TRUE, TRUE, TRUE);
  const NTSTATUS ntStatus = IoCallDriver(pdx->TopOfStackDeviceObject, Irp);
  DecrementIoCount(DeviceObject);
  return ntStatus;
}

NTSTATUS QueryRemove(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  // The count from DispatchPnP goes back before the wait below, so that this request is not itself
  // counted as one in flight while it waits.
  DecrementIoCount(DeviceObject);
  NTSTATUS stopStatus = STATUS_SUCCESS;
  // A device in another state has no running configuration to close, so the query goes straight to
  // the lower driver.
  if (pdx->PnPstate == eStarted) {
    KeWaitForSingleObject(&pdx->StopEvent, Executive, KernelMode, FALSE, nullptr);
    stopStatus = StopDevice(DeviceObject);
  }
  if (!NT_SUCCESS(stopStatus)) {
    // The configuration could not be closed: the device stays as it was
    // and the query fails, so the system cancels the removal.
    Irp->IoStatus.Status = stopStatus;
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
    return stopStatus;
  }
  pdx->PnPstate = eRemovePending;
  return PassDown(pdx, Irp);
}

NTSTATUS Remove(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  // Set first, so that opens and control codes arriving from now on are turned away with
  // STATUS_DELETE_PENDING while RemoveDevice waits for the older ones.
  pdx->PnPstate = eRemoved;
  // Must precede RemoveDevice, which waits without a time limit for the count to drain; with this
  // request still counted it would wait for itself.
  DecrementIoCount(DeviceObject);
  // Saved now because the extension holding it goes away together with the device object.
  PDEVICE_OBJECT lower = pdx->TopOfStackDeviceObject;
  RemoveDevice(DeviceObject);
  // The device object is gone: only the remembered lower device is used.
  IoSkipCurrentIrpStackLocation(Irp);
  const NTSTATUS ntStatus = IoCallDriver(lower, Irp);
  Trace("PnPstate = %s\n", PnPStateName(eRemoved));
  Trace("DispatchPnP exit with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

// A change of state that needs nothing of this driver but, on a stop, the
// configuration closed.
NTSTATUS NewState(PDEVICE_OBJECT DeviceObject, PIRP Irp, PNP_STATE state, bool stop) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  // The state changes before the stop, so new requests are refused while StopDevice cancels the
  // old ones.
  pdx->PnPstate = state;
  DecrementIoCount(DeviceObject);
  // The result is not looked at: the system does not expect a stop or a surprise removal to fail,
  // so the request is passed down in either case.
  if (stop) StopDevice(DeviceObject);
  return PassDown(pdx, Irp);
}

}  // namespace

NTSTATUS DispatchPnP(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  // Read up front, since the helpers may complete the request and its stack location is then no
  // longer valid.
  const UCHAR minor = IoGetCurrentIrpStackLocation(Irp)->MinorFunction;
  Trace("*****************************\n");
  Trace("DispatchPnP: Entering with IRP: %s\n", PnPMinorName(minor));
  Trace("Pnpstate = %s\n", PnPStateName(pdx->PnPstate));
  IncrementIoCount(DeviceObject);

  NTSTATUS ntStatus;
  switch (minor) {
    case IRP_MN_START_DEVICE:
      pdx->PnPstate = eStarted;
      ntStatus = PassDownWatched(DeviceObject, Irp, StartCompletionRoutine);
      break;
    case IRP_MN_QUERY_REMOVE_DEVICE:
      ntStatus = QueryRemove(DeviceObject, Irp);
      break;
    case IRP_MN_REMOVE_DEVICE:
      // Returns at once, past the closing traces, because those read the extension that the
      // removal has just given up.
      return Remove(DeviceObject, Irp);
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
      ntStatus = NewState(DeviceObject, Irp, eStarted, false);
      break;
    case IRP_MN_STOP_DEVICE:
      ntStatus = NewState(DeviceObject, Irp, eStopped, true);
      break;
    case IRP_MN_QUERY_STOP_DEVICE:
      ntStatus = NewState(DeviceObject, Irp, eStopPending, false);
      break;
    case IRP_MN_QUERY_CAPABILITIES:
      ntStatus = PassDownWatched(DeviceObject, Irp, QueryCapabilitiesCompletionRoutine);
      break;
    case IRP_MN_SURPRISE_REMOVAL:
      ntStatus = NewState(DeviceObject, Irp, eSurpriseRemoved, true);
      break;
    default:
      Trace("PnP IOCTL not handled 0x%x\n", minor);
      DecrementIoCount(DeviceObject);
      ntStatus = PassDown(pdx, Irp);
      break;
  }
  Trace("PnPstate = %s\n", PnPStateName(pdx->PnPstate));
  Trace("DispatchPnP exit with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

// Every step runs only while ntStatus is still a success, so the first failure falls through to
// the end. What was read by then stays in the extension, where the next start or the removal frees
// it through FreeDescriptors.
NTSTATUS StartDevice(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("StartDevice: Entering\n");
  FreeDescriptors(pdx);

  NTSTATUS ntStatus = STATUS_SUCCESS;
  auto* deviceDescriptor =
      static_cast<PUSB_DEVICE_DESCRIPTOR>(ExAllocatePoolWithTag(NonPagedPool, sizeof(USB_DEVICE_DESCRIPTOR), kPoolTag));
  if (!deviceDescriptor) ntStatus = STATUS_NO_MEMORY;
  if (NT_SUCCESS(ntStatus)) {
    RtlZeroMemory(deviceDescriptor, sizeof(USB_DEVICE_DESCRIPTOR));
    // Stored before it is filled, so that a failed read leaves the block owned by the extension
    // and not lost.
    pdx->DeviceDescriptor = deviceDescriptor;
    ULONG transferred = 0;
    ntStatus = GetDescriptor(DeviceObject, USB_DEVICE_DESCRIPTOR_TYPE, 0, 0, deviceDescriptor,
                             sizeof(USB_DEVICE_DESCRIPTOR), &transferred);
    // The device's answer is outside data: it must be whole and name a configuration.
    if (NT_SUCCESS(ntStatus) && transferred < sizeof(USB_DEVICE_DESCRIPTOR)) ntStatus = STATUS_DEVICE_DATA_ERROR;
    // A zero count would lead to an empty array and then to selecting a configuration that does
    // not exist.
    if (NT_SUCCESS(ntStatus) && deviceDescriptor->bNumConfigurations == 0) {
      ntStatus = STATUS_DEVICE_CONFIGURATION_ERROR;
    }
  }
  if (NT_SUCCESS(ntStatus)) {
    const ULONG count = deviceDescriptor->bNumConfigurations;
    pdx->ConfigDescriptors = static_cast<PUSB_CONFIGURATION_DESCRIPTOR*>(
        ExAllocatePoolWithTag(NonPagedPool, count * sizeof(PUSB_CONFIGURATION_DESCRIPTOR), kPoolTag));
    if (!pdx->ConfigDescriptors) {
      ntStatus = STATUS_NO_MEMORY;
    } else {
      RtlZeroMemory(pdx->ConfigDescriptors, count * sizeof(PUSB_CONFIGURATION_DESCRIPTOR));
      // The count is set together with the array and never without it, so loops bounded by it
      // cannot index a null array.
      pdx->ConfigDescriptorCount = count;
    }
  }
  for (ULONG i = 0; NT_SUCCESS(ntStatus) && i < pdx->ConfigDescriptorCount; ++i) {
    // The length of a configuration is known only from its own header, so it is read twice: 9
    // bytes first, then the whole. One interface with two bulk endpoints, for example, gives 9 + 9
    // + 7 + 7 = 32 for the second read.
    USB_CONFIGURATION_DESCRIPTOR head = {};
    ULONG transferred = 0;
    ntStatus = GetDescriptor(DeviceObject, USB_CONFIGURATION_DESCRIPTOR_TYPE, static_cast<UCHAR>(i), 0, &head,
                             sizeof head, &transferred);
    if (!NT_SUCCESS(ntStatus)) break;
    const ULONG total = head.wTotalLength;
    // A total below the header size would make the second buffer too small for the fields read
    // from it later. The upper bound comes from the 16-bit field, 65535 bytes.
    if (transferred < sizeof head || total < sizeof head) {
      ntStatus = STATUS_DEVICE_DATA_ERROR;
      break;
    }
    auto* descriptor = static_cast<PUSB_CONFIGURATION_DESCRIPTOR>(ExAllocatePoolWithTag(NonPagedPool, total, kPoolTag));
    if (!descriptor) {
      ntStatus = STATUS_NO_MEMORY;
      break;
    }
    RtlZeroMemory(descriptor, total);
    ntStatus = GetDescriptor(DeviceObject, USB_CONFIGURATION_DESCRIPTOR_TYPE, static_cast<UCHAR>(i), 0, descriptor,
                             total, &transferred);
    // Every later walk trusts wTotalLength: it must be the length that was
    // read, and the device must have sent all of it.
    if (NT_SUCCESS(ntStatus) && (transferred != total || descriptor->wTotalLength != total)) {
      ntStatus = STATUS_DEVICE_DATA_ERROR;
    }
    if (!NT_SUCCESS(ntStatus)) {
      // The buffer is not yet in the array, so FreeDescriptors would not find it; it has to be
      // freed here.
      ExFreePool(descriptor);
      break;
    }
    pdx->ConfigDescriptors[i] = descriptor;
  }
  // The order matters: configuring starts after all descriptors are in place, and I/O is let in
  // last, once the pipes have been set up.
  if (NT_SUCCESS(ntStatus)) ntStatus = SetupConfig(DeviceObject);
  if (NT_SUCCESS(ntStatus)) ntStatus = ConfigureDevice(DeviceObject, 0);
  if (NT_SUCCESS(ntStatus)) ntStatus = USR_PnpStartDevice(DeviceObject);
  // A device started again after a stop takes I/O again; only a return to
  // the started state without a new start (cancel-stop, cancel-remove) waits
  // for the next D0.
  if (NT_SUCCESS(ntStatus)) InterlockedExchange(&pdx->CancelAllCount, 0);
  Trace("StartDevice exiting With ntStatus: 0x%X\n", ntStatus);
  return ntStatus;
}

// The return value tells of the cancelling step and of the URB allocation; the status of closing
// the configuration is traced only. The device is left without a configuration and needs
// StartDevice to be used again.
NTSTATUS StopDevice(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("StopDevice: Entering\n");
  // I/O is cancelled before the configuration is closed, because closing it invalidates the pipe
  // handles that transfers use.
  NTSTATUS ntStatus = USR_PnpStopDevice(DeviceObject);
  ASSERT(((NTSTATUS)(ntStatus) >= 0));
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_SELECT_CONFIGURATION), kPoolTag));
  if (!urb) {
    ntStatus = STATUS_NO_MEMORY;
    Trace("StopDevice Exiting With ntStatus 0x%x\n", ntStatus);
    // Leaves the configuration handle and the interface list as they are, so QueryRemove can
    // refuse and keep the device in its present state.
    return ntStatus;
  }
  RtlZeroMemory(urb, sizeof(URB_SELECT_CONFIGURATION));
  // A null configuration descriptor is the standard way to ask the USB stack to put the device in
  // its unconfigured state.
  UsbBuildSelectConfigurationRequest(urb, sizeof(URB_SELECT_CONFIGURATION), nullptr);
  const NTSTATUS closeStatus = CallUSBD(DeviceObject, urb);
  Trace("Device Configuration Closed status = 0x%x usb status = 0x%x.\n", closeStatus, urb->UrbHeader.Status);
  ExFreePool(urb);
  pdx->ConfigurationHandle = 0;
  // Follows the close, since the pipe handles in these blocks mean nothing once the configuration
  // is gone.
  FreeInterfaceList(DeviceObject);
  Trace("StopDevice Exiting With ntStatus 0x%x\n", ntStatus);
  return ntStatus;
}

// Frees in dependency order: first wait until no request uses the extension, then hide the
// interface, drop the pipe table and descriptors, and delete the device object last. The caller
// must have given back its own I/O count and must not use the extension afterwards.
NTSTATUS RemoveDevice(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("RemoveDevice: Entering\n");
  NTSTATUS ntStatus = USR_PnpRemoveDevice(DeviceObject);
  ASSERT(NT_SUCCESS(ntStatus));

  // Drop the device's own reference and wait for every request in flight.
  DecrementIoCount(DeviceObject);
  KeWaitForSingleObject(&pdx->RemoveEvent, Executive, KernelMode, FALSE, nullptr);
  // The last DecrementIoCount may still hold the lock it set the event under.
  KIRQL irql;
  KeAcquireSpinLock(&pdx->IoCountLock, &irql);
  KeReleaseSpinLock(&pdx->IoCountLock, irql);

  UNICODE_STRING name;
  RtlInitUnicodeString(&name, pdx->InterfaceName);
  // Disables the interface, so that programs can no longer find the device by it.
  ntStatus = IoSetDeviceInterfaceState(&name, FALSE);
  ASSERT(NT_SUCCESS(ntStatus));

  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PIPE_TABLE* table = pdx->PipeTableBlock;
  // The table is marked and unhooked in one hold of the lock, so Create sees either the whole
  // table or none. File objects that still name it keep their own references, and the memory stays
  // until the last of them is closed.
  if (table) InterlockedExchange(&table->Stale, 1);
  pdx->PipeTableBlock = nullptr;
  pdx->PipeTable = nullptr;
  pdx->PipeCount = 0;
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  // Drops the extension's reference, outside the lock and through the local pointer, as the field
  // is already null.
  ReleasePipeTable(table);
  FreeInterfaceList(DeviceObject);
  FreeDescriptors(pdx);

  // The device leaves the stack before it is deleted; the pointer to the lower device is read from
  // the extension, which must still exist here.
  IoDetachDevice(pdx->TopOfStackDeviceObject);
  IoDeleteDevice(DeviceObject);
  Trace("RemoveDevice Exiting With ntStatus 0x%x\n", ntStatus);
  return ntStatus;
}

// Last step of StartDevice, with no work of its own. A failure status from here would fail the
// start and leave I/O blocked.
NTSTATUS USR_PnpStartDevice(PDEVICE_OBJECT) {
  Trace(">> USR_PnpStartDevice\n");
  Trace("<< USR_PnpStartDevice exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

NTSTATUS USR_PnpStopDevice(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(">> USR_PnpStopDevice\n");
  Trace("Current System State = %s\n", SystemPowerStateName(pdx->SystemPowerState));
  Trace("Current Device State = %s\n", DevicePowerStateName(pdx->DevicePowerState));
  // Unlike SelectInterfaceByCode, this does not lower CancelAllCount afterwards: a stopped device
  // keeps refusing I/O, and a successful StartDevice sets the count back to 0.
  CancelPendingIo(DeviceObject);
  Trace("<< USR_PnpStopDevice exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

// Called by RemoveDevice before it waits for requests in flight, so the extension is still whole
// at this point. Its status is only asserted and does not halt the removal.
NTSTATUS USR_PnpRemoveDevice(PDEVICE_OBJECT) {
  Trace(">> USR_PnpRemoveDevice\n");
  Trace("<< USR_PnpRemoveDevice exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}
