// Plug and play: the device's state, its start (descriptors, registry
// parameters, configuration, interface, pipes), stop and removal, and the
// routines other modules reuse (interface selection, cancelling pipe I/O).
#include <cstddef>
#include <iterator>

#include "usb_drv/sys/usb_drv.h"

namespace {

PCSTR PnPMinorName(UCHAR minor) {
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
  return state >= 0 && static_cast<std::size_t>(state) < std::size(kNames) - 1 ? kNames[state] : kNames[6];
}

PCSTR IrqlName() { return KeGetCurrentIrql() == PASSIVE_LEVEL ? "PASSIVE_LEVEL" : "DISPATCH_LEVEL"; }

NTSTATUS PassDown(PDEVICE_EXTENSION pdx, PIRP Irp) {
  IoSkipCurrentIrpStackLocation(Irp);
  return IoCallDriver(pdx->TopOfStackDeviceObject, Irp);
}

// Frees the descriptors read at a start (a restart reads them again).
void FreeDescriptors(PDEVICE_EXTENSION pdx) {
  if (pdx->ConfigDescriptors) {
    for (ULONG i = 0; i < pdx->ConfigDescriptorCount; ++i) {
      if (pdx->ConfigDescriptors[i]) ExFreePool(pdx->ConfigDescriptors[i]);
    }
    ExFreePool(pdx->ConfigDescriptors);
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
  if (!NT_SUCCESS(Irp->IoStatus.Status)) return STATUS_SUCCESS;
  if (Irp->PendingReturned) IoMarkIrpPending(Irp);
  const NTSTATUS ntStatus = StartDevice(DeviceObject);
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
  IoCopyCurrentIrpStackLocationToNext(Irp);
  IoSetCompletionRoutine(Irp, routine, DeviceObject, TRUE, TRUE, TRUE);
  const NTSTATUS ntStatus = IoCallDriver(pdx->TopOfStackDeviceObject, Irp);
  DecrementIoCount(DeviceObject);
  return ntStatus;
}

NTSTATUS QueryRemove(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  DecrementIoCount(DeviceObject);
  NTSTATUS stopStatus = STATUS_SUCCESS;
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
  pdx->PnPstate = eRemoved;
  DecrementIoCount(DeviceObject);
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
  pdx->PnPstate = state;
  DecrementIoCount(DeviceObject);
  if (stop) StopDevice(DeviceObject);
  return PassDown(pdx, Irp);
}

}  // namespace

NTSTATUS DispatchPnP(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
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
    pdx->DeviceDescriptor = deviceDescriptor;
    ULONG transferred = 0;
    ntStatus = GetDescriptor(DeviceObject, USB_DEVICE_DESCRIPTOR_TYPE, 0, 0, deviceDescriptor,
                             sizeof(USB_DEVICE_DESCRIPTOR), &transferred);
    // The device's answer is outside data: it must be whole and name a configuration.
    if (NT_SUCCESS(ntStatus) && transferred < sizeof(USB_DEVICE_DESCRIPTOR)) ntStatus = STATUS_DEVICE_DATA_ERROR;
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
      pdx->ConfigDescriptorCount = count;
    }
  }
  for (ULONG i = 0; NT_SUCCESS(ntStatus) && i < pdx->ConfigDescriptorCount; ++i) {
    USB_CONFIGURATION_DESCRIPTOR head = {};
    ULONG transferred = 0;
    ntStatus = GetDescriptor(DeviceObject, USB_CONFIGURATION_DESCRIPTOR_TYPE, static_cast<UCHAR>(i), 0, &head,
                             sizeof head, &transferred);
    if (!NT_SUCCESS(ntStatus)) break;
    const ULONG total = head.wTotalLength;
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
      ExFreePool(descriptor);
      break;
    }
    pdx->ConfigDescriptors[i] = descriptor;
  }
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

NTSTATUS GetDescriptor(PDEVICE_OBJECT DeviceObject, UCHAR DescriptorType, UCHAR Index, USHORT LanguageId, PVOID Buffer,
                       ULONG Length, PULONG Transferred) {
  Trace("*****************************\n");
  Trace("GetDescriptor: Entering\n");
  if (Transferred) *Transferred = 0;
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  RtlZeroMemory(urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST));
  UsbBuildGetDescriptorRequest(urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), DescriptorType, Index, LanguageId, Buffer,
                               nullptr, Length, nullptr);
  const NTSTATUS ntStatus = CallUSBD(DeviceObject, urb);
  if (NT_SUCCESS(ntStatus) && Transferred) *Transferred = urb->UrbControlDescriptorRequest.TransferBufferLength;
  ExFreePool(urb);
  return ntStatus;
}

NTSTATUS ConfigureDevice(PDEVICE_OBJECT DeviceObject, ULONG ConfigIndex) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("ConfigureDevice: Entering\n");
  if (ConfigIndex >= pdx->ConfigDescriptorCount || !pdx->ConfigDescriptors[ConfigIndex]) {
    return STATUS_INVALID_PARAMETER;
  }
  PUSB_CONFIGURATION_DESCRIPTOR configuration = pdx->ConfigDescriptors[ConfigIndex];
  const ULONG count = configuration->bNumInterfaces;
  // A configuration without interfaces leaves nothing to select.
  if (count == 0) return STATUS_DEVICE_CONFIGURATION_ERROR;

  const std::size_t listBytes = (count + 1) * sizeof(USBD_INTERFACE_LIST_ENTRY);
  auto* list = static_cast<PUSBD_INTERFACE_LIST_ENTRY>(ExAllocatePoolWithTag(NonPagedPool, listBytes, kPoolTag));
  if (!list) return STATUS_NO_MEMORY;
  ScopeExit freeList([list] { ExFreePool(list); });
  RtlZeroMemory(list, listBytes);

  NTSTATUS ntStatus = STATUS_SUCCESS;
  PVOID start = configuration;
  for (ULONG i = 0; i < count; ++i) {
    PUSB_INTERFACE_DESCRIPTOR found = USBD_ParseConfigurationDescriptorEx(configuration, start, -1, -1, -1, -1, -1);
    if (!found) {
      Trace("ConfigureDevice() ParseConfigurationDescriptorEx() failed\n");
      Trace("returning STATUS_INSUFFICIENT_RESOURCES\n");
      ntStatus = STATUS_INSUFFICIENT_RESOURCES;
      break;
    }
    list[i].InterfaceDescriptor = found;
    start = reinterpret_cast<PUCHAR>(found) + found->bLength;
  }

  UCHAR interfaceNumber = 0;
  if (NT_SUCCESS(ntStatus)) {
    PURB urb = USBD_CreateConfigurationRequestEx(configuration, list);
    if (!urb) {
      ntStatus = STATUS_NO_MEMORY;
    } else {
      ntStatus = CallUSBD(DeviceObject, urb);
      if (!NT_SUCCESS(ntStatus)) {
        Trace("Select Config Failed. ntStatus = 0x%x; urb status = 0x%x\n", ntStatus, urb->UrbHeader.Status);
      } else {
        pdx->ConfigurationHandle = urb->UrbSelectConfiguration.ConfigurationHandle;
        const std::size_t slotsBytes = count * sizeof(PUSBD_INTERFACE_INFORMATION);
        auto* slots =
            static_cast<PUSBD_INTERFACE_INFORMATION*>(ExAllocatePoolWithTag(NonPagedPool, slotsBytes, kPoolTag));
        if (!slots) {
          ntStatus = STATUS_NO_MEMORY;
        } else {
          RtlZeroMemory(slots, slotsBytes);
          KIRQL irql;
          KeAcquireSpinLock(&pdx->ConfigLock, &irql);
          PUSBD_INTERFACE_INFORMATION* oldSlots = pdx->InterfaceList;  // left from before, if any
          const ULONG oldCount = pdx->InterfaceListCount;
          pdx->InterfaceList = slots;
          pdx->InterfaceListCount = count;
          KeReleaseSpinLock(&pdx->ConfigLock, irql);
          for (ULONG i = 0; oldSlots && i < oldCount; ++i) {
            if (oldSlots[i]) ExFreePool(oldSlots[i]);
          }
          if (oldSlots) ExFreePool(oldSlots);
          for (ULONG i = 0; i < count; ++i) {
            PUSBD_INTERFACE_INFORMATION interfaceObject = list[i].Interface;
            ASSERT(interfaceObject);
            if (interfaceObject) interfaceNumber = interfaceObject->InterfaceNumber;
          }
        }
      }
      ExFreePool(urb);
    }
  }
  if (NT_SUCCESS(ntStatus)) {
    pdx->CurrentConfigIndex = ConfigIndex;
    ntStatus = SelectInterface(DeviceObject, interfaceNumber, 0);
  }
  Trace("exit ConfigureDevice (%x)\n", ntStatus);
  return ntStatus;
}

NTSTATUS SelectInterface(PDEVICE_OBJECT DeviceObject, UCHAR InterfaceNumber, UCHAR AlternateSetting) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("SelectInterface\n");
  if (pdx->CurrentConfigIndex >= pdx->ConfigDescriptorCount || !pdx->ConfigDescriptors[pdx->CurrentConfigIndex]) {
    return STATUS_UNSUCCESSFUL;
  }
  PUSB_CONFIGURATION_DESCRIPTOR configuration = pdx->ConfigDescriptors[pdx->CurrentConfigIndex];
  PUSB_INTERFACE_DESCRIPTOR interface =
      USBD_ParseConfigurationDescriptorEx(configuration, configuration, InterfaceNumber, AlternateSetting, -1, -1, -1);
  if (!interface) return STATUS_UNSUCCESSFUL;

  const ULONG pipes = interface->bNumEndpoints;
  const ULONG urbBytes = GET_SELECT_INTERFACE_REQUEST_SIZE(pipes);
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, urbBytes, kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  ScopeExit freeUrb([urb] { ExFreePool(urb); });
  RtlZeroMemory(urb, urbBytes);
  urb->UrbHeader.Length = static_cast<USHORT>(urbBytes);
  urb->UrbHeader.Function = URB_FUNCTION_SELECT_INTERFACE;
  urb->UrbSelectInterface.ConfigurationHandle = pdx->ConfigurationHandle;
  PUSBD_INTERFACE_INFORMATION info = &urb->UrbSelectInterface.Interface;
  info->Length = static_cast<USHORT>(GET_USBD_INTERFACE_SIZE(pipes));
  info->InterfaceNumber = interface->bInterfaceNumber;
  info->AlternateSetting = interface->bAlternateSetting;
  info->Class = interface->bInterfaceClass;
  info->SubClass = interface->bInterfaceSubClass;
  info->Protocol = interface->bInterfaceProtocol;
  info->NumberOfPipes = pipes;

  // The endpoints are the endpoint descriptors that follow the interface
  // descriptor up to the next interface, walked by their lengths inside the
  // configuration; class-specific descriptors between them are skipped.
  PUCHAR p = reinterpret_cast<PUCHAR>(interface) + interface->bLength;
  const PUCHAR end = reinterpret_cast<PUCHAR>(configuration) + configuration->wTotalLength;
  ULONG found = 0;
  while (found < pipes && end - p >= 2) {
    const UCHAR length = p[0];
    if (length < 2 || length > end - p) return STATUS_INVALID_PARAMETER;
    if (p[1] == USB_INTERFACE_DESCRIPTOR_TYPE) break;
    if (p[1] == USB_ENDPOINT_DESCRIPTOR_TYPE && length >= sizeof(USB_ENDPOINT_DESCRIPTOR)) {
      auto* endpoint = reinterpret_cast<PUSB_ENDPOINT_DESCRIPTOR>(p);
      PUSBD_PIPE_INFORMATION pipe = PipeEntry(info, found++);
      pipe->MaximumPacketSize = endpoint->wMaxPacketSize;
      pipe->EndpointAddress = endpoint->bEndpointAddress;
      pipe->Interval = endpoint->bInterval;
      pipe->PipeType = static_cast<USBD_PIPE_TYPE>(endpoint->bmAttributes & USB_ENDPOINT_TYPE_MASK);
      pipe->MaximumTransferSize = pdx->MaxTransfer;
      pipe->PipeFlags = 0;
    }
    p += length;
  }
  // Fewer endpoints than the interface claims: nothing past them is read.
  if (found < pipes) return STATUS_INVALID_PARAMETER;

  NTSTATUS ntStatus = CallUSBD(DeviceObject, urb);
  if (NT_SUCCESS(ntStatus)) {
    pdx->CurrentInterfaceIndex = 0;
    ntStatus = UpdatePipeInfo(DeviceObject, info);
  }
  Trace("SelectInterface exiting with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

void ReleasePipeTable(PIPE_TABLE* Table) {
  if (Table && InterlockedDecrement(&Table->References) == 0) ExFreePool(Table);
}

NTSTATUS UpdatePipeInfo(PDEVICE_OBJECT DeviceObject, PUSBD_INTERFACE_INFORMATION Interface) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("UpdatePipeInfo\n");
  // The bus's answer must fit the record it was written into.
  if (Interface->Length < GET_USBD_INTERFACE_SIZE(0) ||
      Interface->NumberOfPipes > (Interface->Length - GET_USBD_INTERFACE_SIZE(0)) / sizeof(USBD_PIPE_INFORMATION)) {
    return STATUS_INVALID_PARAMETER;
  }
  const ULONG count = Interface->NumberOfPipes;
  PIPE_TABLE* table = nullptr;
  NTSTATUS ntStatus = STATUS_SUCCESS;
  if (count) {
    const std::size_t bytes = offsetof(PIPE_TABLE, Pipes) + count * sizeof(PIPE_INFO);
    table = static_cast<PIPE_TABLE*>(ExAllocatePoolWithTag(NonPagedPool, bytes, kPoolTag));
    if (!table) {
      ntStatus = STATUS_NO_MEMORY;
    } else {
      RtlZeroMemory(table, bytes);
      table->References = 1;
      table->Count = count;
      for (ULONG i = 0; i < count; ++i) {
        PIPE_INFO& pipe = table->Pipes[i];
        KeInitializeSpinLock(&pipe.Lock);
        pipe.PipeInformation = *PipeEntry(Interface, i);
        pipe.USBD_PipeHandle = pipe.PipeInformation.PipeHandle;
        pipe.PipeIndex = i;
        pipe.bRead = USB_ENDPOINT_DIRECTION_IN(pipe.PipeInformation.EndpointAddress) ? 1 : 0;
        RtlCopyMemory(pipe.Tag, "USB_DRV", sizeof "USB_DRV");
        TraceHandles("Pipe %d, USBD_PipeHandle = %08X\n", i, pipe.USBD_PipeHandle);
      }
    }
  }
  PUSBD_INTERFACE_INFORMATION copy = nullptr;
  if (NT_SUCCESS(ntStatus)) {
    copy = static_cast<PUSBD_INTERFACE_INFORMATION>(ExAllocatePoolWithTag(NonPagedPool, Interface->Length, kPoolTag));
    if (!copy) {
      ntStatus = STATUS_NO_MEMORY;
    } else {
      RtlCopyMemory(copy, Interface, Interface->Length);
    }
  }
  // Swap under the lock; free what was replaced outside it.
  PIPE_TABLE* old;
  PUSBD_INTERFACE_INFORMATION oldCopy = nullptr;
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  old = pdx->PipeTableBlock;
  if (old) InterlockedExchange(&old->Stale, 1);
  pdx->PipeTableBlock = NT_SUCCESS(ntStatus) ? table : nullptr;
  pdx->PipeTable = pdx->PipeTableBlock ? pdx->PipeTableBlock->Pipes : nullptr;
  pdx->PipeCount = pdx->PipeTableBlock ? count : 0;
  if (NT_SUCCESS(ntStatus) && pdx->InterfaceList && pdx->InterfaceListCount > 0) {
    oldCopy = pdx->InterfaceList[0];
    pdx->InterfaceList[0] = copy;
    copy = nullptr;
  }
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  ReleasePipeTable(old);
  if (!NT_SUCCESS(ntStatus)) ReleasePipeTable(table);
  if (oldCopy) ExFreePool(oldCopy);
  if (copy) {
    // No interface list to keep it in (the configuration was closed meanwhile).
    ExFreePool(copy);
    ntStatus = STATUS_INVALID_DEVICE_STATE;
  }
  Trace("UpdatePipeInfo exiting with ntStatus 0x%X\n", ntStatus);
  return ntStatus;
}

void FreeInterfaceList(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("FreeInterfaceList\n");
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PUSBD_INTERFACE_INFORMATION* list = pdx->InterfaceList;
  const ULONG count = pdx->InterfaceListCount;
  pdx->InterfaceList = nullptr;
  pdx->InterfaceListCount = 0;
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  if (list) {
    for (ULONG i = 0; i < count; ++i) {
      if (list[i]) ExFreePool(list[i]);
    }
    ExFreePool(list);
  }
  Trace("FreeInterfaceList exiting\n");
}

BOOLEAN CancelPendingIo(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(">> CancelPendingIo\n");
  InterlockedIncrement(&pdx->CancelAllCount);
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PIPE_TABLE* table = pdx->PipeTableBlock;
  if (table) InterlockedIncrement(&table->References);
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  BOOLEAN cancelled = FALSE;
  for (ULONG i = 0; table && i < table->Count; ++i) {
    PIPE_INFO& pipe = table->Pipes[i];
    // The bus completes a cancelled transfer later, never inside IoCancelIrp,
    // so the completion routine cannot meet this lock held.
    KeAcquireSpinLock(&pipe.Lock, &irql);
    if (pipe.BaseIrp) {
      IoCancelIrp(pipe.BaseIrp);
      cancelled = TRUE;
    }
    KeReleaseSpinLock(&pipe.Lock, irql);
  }
  ReleasePipeTable(table);
  return cancelled;
}

NTSTATUS StopDevice(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("StopDevice: Entering\n");
  NTSTATUS ntStatus = USR_PnpStopDevice(DeviceObject);
  ASSERT(((NTSTATUS)(ntStatus) >= 0));
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_SELECT_CONFIGURATION), kPoolTag));
  if (!urb) {
    ntStatus = STATUS_NO_MEMORY;
    Trace("StopDevice Exiting With ntStatus 0x%x\n", ntStatus);
    return ntStatus;
  }
  RtlZeroMemory(urb, sizeof(URB_SELECT_CONFIGURATION));
  UsbBuildSelectConfigurationRequest(urb, sizeof(URB_SELECT_CONFIGURATION), nullptr);
  const NTSTATUS closeStatus = CallUSBD(DeviceObject, urb);
  Trace("Device Configuration Closed status = 0x%x usb status = 0x%x.\n", closeStatus, urb->UrbHeader.Status);
  ExFreePool(urb);
  pdx->ConfigurationHandle = 0;
  FreeInterfaceList(DeviceObject);
  Trace("StopDevice Exiting With ntStatus 0x%x\n", ntStatus);
  return ntStatus;
}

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
  ntStatus = IoSetDeviceInterfaceState(&name, FALSE);
  ASSERT(NT_SUCCESS(ntStatus));

  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PIPE_TABLE* table = pdx->PipeTableBlock;
  if (table) InterlockedExchange(&table->Stale, 1);
  pdx->PipeTableBlock = nullptr;
  pdx->PipeTable = nullptr;
  pdx->PipeCount = 0;
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  ReleasePipeTable(table);
  FreeInterfaceList(DeviceObject);
  FreeDescriptors(pdx);

  IoDetachDevice(pdx->TopOfStackDeviceObject);
  IoDeleteDevice(DeviceObject);
  Trace("RemoveDevice Exiting With ntStatus 0x%x\n", ntStatus);
  return ntStatus;
}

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
  CancelPendingIo(DeviceObject);
  Trace("<< USR_PnpStopDevice exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

NTSTATUS USR_PnpRemoveDevice(PDEVICE_OBJECT) {
  Trace(">> USR_PnpRemoveDevice\n");
  Trace("<< USR_PnpRemoveDevice exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}
