// The device's configuration: descriptors read, the configuration and an
// interface selected, the pipe table built, swapped and freed, and the
// pipes' pending I/O cancelled; the plug-and-play and I/O code share them.
#include <cstddef>

#include "usb_drv/sys/usb_drv.h"

// Builds the request in its own pool block and sends it through CallUSBD, which returns only once
// the bus is finished with it, so the block can be freed straight after. The wait also means
// callers must be at passive level. Buffer belongs to the caller, and a null Transferred is
// allowed.
NTSTATUS GetDescriptor(PDEVICE_OBJECT DeviceObject, UCHAR DescriptorType, UCHAR Index, USHORT LanguageId, PVOID Buffer,
                       ULONG Length, PULONG Transferred) {
  Trace("*****************************\n");
  Trace("GetDescriptor: Entering\n");
  // Cleared before the first exit, so a caller sees 0 bytes after a failure instead of an old
  // count.
  if (Transferred) *Transferred = 0;
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  RtlZeroMemory(urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST));
  UsbBuildGetDescriptorRequest(urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), DescriptorType, Index, LanguageId, Buffer,
                               nullptr, Length, nullptr);
  const NTSTATUS ntStatus = CallUSBD(DeviceObject, urb);
  // The bus writes the moved byte count back into the request. A short descriptor gives less than
  // Length, for example 18 when 255 were asked for, so it has to be read before the request is
  // freed.
  if (NT_SUCCESS(ntStatus) && Transferred) *Transferred = urb->UrbControlDescriptorRequest.TransferBufferLength;
  ExFreePool(urb);
  return ntStatus;
}

// Selects the configuration in two steps: the whole configuration first, then one interface with
// alternate setting 0 through SelectInterface, which builds the pipe table. ConfigDescriptors must
// already hold the descriptor for ConfigIndex.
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

  // One entry more than there are interfaces: the list ends at an entry whose InterfaceDescriptor
  // is null, and the zeroing below provides it. Two interfaces need three entries.
  const std::size_t listBytes = (count + 1) * sizeof(USBD_INTERFACE_LIST_ENTRY);
  auto* list = static_cast<PUSBD_INTERFACE_LIST_ENTRY>(ExAllocatePoolWithTag(NonPagedPool, listBytes, kPoolTag));
  if (!list) return STATUS_NO_MEMORY;
  ScopeExit freeList([list] { ExFreePool(list); });
  RtlZeroMemory(list, listBytes);

  NTSTATUS ntStatus = STATUS_SUCCESS;
  PVOID start = configuration;
  for (ULONG i = 0; i < count; ++i) {
    // The -1 arguments match any number, setting, class, subclass and protocol, so this finds the
    // next interface descriptor at or after start.
    PUSB_INTERFACE_DESCRIPTOR found = USBD_ParseConfigurationDescriptorEx(configuration, start, -1, -1, -1, -1, -1);
    if (!found) {
      Trace("ConfigureDevice() ParseConfigurationDescriptorEx() failed\n");
      Trace("returning STATUS_INSUFFICIENT_RESOURCES\n");
      ntStatus = STATUS_INSUFFICIENT_RESOURCES;
      break;
    }
    list[i].InterfaceDescriptor = found;
    // Steps past the descriptor just found; otherwise each pass would find the same one again.
    start = reinterpret_cast<PUCHAR>(found) + found->bLength;
  }

  UCHAR interfaceNumber = 0;
  if (NT_SUCCESS(ntStatus)) {
    // Allocates the request from pool and points each list entry's Interface into it. Those
    // pointers die with the request, so they are read before it is freed.
    PURB urb = USBD_CreateConfigurationRequestEx(configuration, list);
    if (!urb) {
      ntStatus = STATUS_NO_MEMORY;
    } else {
      ntStatus = CallUSBD(DeviceObject, urb);
      if (!NT_SUCCESS(ntStatus)) {
        Trace("Select Config Failed. ntStatus = 0x%x; urb status = 0x%x\n", ntStatus, urb->UrbHeader.Status);
      } else {
        // SelectInterface puts this handle into its own request, so it must be stored before that
        // call.
        pdx->ConfigurationHandle = urb->UrbSelectConfiguration.ConfigurationHandle;
        const std::size_t slotsBytes = count * sizeof(PUSBD_INTERFACE_INFORMATION);
        auto* slots =
            static_cast<PUSBD_INTERFACE_INFORMATION*>(ExAllocatePoolWithTag(NonPagedPool, slotsBytes, kPoolTag));
        if (!slots) {
          ntStatus = STATUS_NO_MEMORY;
        } else {
          // Null slots mark interfaces with no saved record. UpdatePipeInfo fills slot 0 later,
          // and the code that frees the list skips the null ones.
          RtlZeroMemory(slots, slotsBytes);
          KIRQL irql;
          // Pointer and count change together under the lock, so no holder of it can pair the new
          // list with the old count. The old blocks are freed after the release, when the
          // extension no longer leads to them.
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
            // Each pass overwrites the number, so the last interface decides: with interfaces 0
            // and 1 in the list, 1 is passed to SelectInterface.
            if (interfaceObject) interfaceNumber = interfaceObject->InterfaceNumber;
          }
        }
      }
      ExFreePool(urb);
    }
  }
  if (NT_SUCCESS(ntStatus)) {
    // Set before the call because SelectInterface looks up its descriptor through this index.
    pdx->CurrentConfigIndex = ConfigIndex;
    ntStatus = SelectInterface(DeviceObject, interfaceNumber, 0);
  }
  Trace("exit ConfigureDevice (%x)\n", ntStatus);
  return ntStatus;
}

// Builds a select-interface request from the interface's descriptors, sends it, and hands the
// record the bus filled in to UpdatePipeInfo. It relies on CurrentConfigIndex and
// ConfigurationHandle, which ConfigureDevice sets.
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
  // The request ends in one record per pipe, so its size depends on the endpoint count the
  // descriptor claims.
  const ULONG urbBytes = GET_SELECT_INTERFACE_REQUEST_SIZE(pipes);
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, urbBytes, kPoolTag));
  if (!urb) return STATUS_NO_MEMORY;
  // Frees the request on each way out below. Since info points inside it, UpdatePipeInfo has to
  // copy what it wants to keep.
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
  // wTotalLength covers the configuration and all the descriptors after it, so this is the limit
  // of the walk.
  const PUCHAR end = reinterpret_cast<PUCHAR>(configuration) + configuration->wTotalLength;
  ULONG found = 0;
  // Two bytes must remain because the length and type bytes are read first. With a 9-byte
  // interface descriptor and two 7-byte endpoints behind it, p stands at offsets 9 and 16, and the
  // loop ends at 23 with found at 2.
  while (found < pipes && end - p >= 2) {
    const UCHAR length = p[0];
    // A length of 0 would keep p in place for ever, and one larger than the bytes left would carry
    // it past the end.
    if (length < 2 || length > end - p) return STATUS_INVALID_PARAMETER;
    // Endpoints after the next interface descriptor belong to that interface or setting, not to
    // this one.
    if (p[1] == USB_INTERFACE_DESCRIPTOR_TYPE) break;
    if (p[1] == USB_ENDPOINT_DESCRIPTOR_TYPE && length >= sizeof(USB_ENDPOINT_DESCRIPTOR)) {
      auto* endpoint = reinterpret_cast<PUSB_ENDPOINT_DESCRIPTOR>(p);
      PUSBD_PIPE_INFORMATION pipe = PipeEntry(info, found++);
      pipe->MaximumPacketSize = endpoint->wMaxPacketSize;
      pipe->EndpointAddress = endpoint->bEndpointAddress;
      pipe->Interval = endpoint->bInterval;
      // The low two bits of bmAttributes hold the transfer type; the others are dropped. For
      // example 0x0D gives 1, isochronous.
      pipe->PipeType = static_cast<USBD_PIPE_TYPE>(endpoint->bmAttributes & USB_ENDPOINT_TYPE_MASK);
      // SetupConfig fills MaxTransfer from the registry or its default, so it has to run before an
      // interface is selected.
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

// Drops one reference, and whoever drops the last one frees the block. Null is accepted, so
// callers need not check whether there was a table.
void ReleasePipeTable(PIPE_TABLE* Table) {
  if (Table && InterlockedDecrement(&Table->References) == 0) ExFreePool(Table);
}

// Builds a new pipe table and a copy of the interface record, then swaps both into the extension.
// The allocations come first because they can fail; the swap itself cannot. An interface without
// pipes is valid and leaves a null table and a count of 0.
NTSTATUS UpdatePipeInfo(PDEVICE_OBJECT DeviceObject, PUSBD_INTERFACE_INFORMATION Interface) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("UpdatePipeInfo\n");
  // The bus's answer must fit the record it was written into.
  if (Interface->Length < GET_USBD_INTERFACE_SIZE(0) ||
      Interface->NumberOfPipes > (Interface->Length - GET_USBD_INTERFACE_SIZE(0)) / sizeof(USBD_PIPE_INFORMATION)) {
    // This exit comes before the swap, so the table in use stays. A record sized for 2 pipes is
    // accepted with NumberOfPipes 2 and refused with 3.
    return STATUS_INVALID_PARAMETER;
  }
  const ULONG count = Interface->NumberOfPipes;
  PIPE_TABLE* table = nullptr;
  NTSTATUS ntStatus = STATUS_SUCCESS;
  if (count) {
    // The pipes follow the table's header in the same block, so one allocation and one free cover
    // both.
    const std::size_t bytes = offsetof(PIPE_TABLE, Pipes) + count * sizeof(PIPE_INFO);
    table = static_cast<PIPE_TABLE*>(ExAllocatePoolWithTag(NonPagedPool, bytes, kPoolTag));
    if (!table) {
      ntStatus = STATUS_NO_MEMORY;
    } else {
      RtlZeroMemory(table, bytes);
      // The extension's own reference, given up when a later call replaces this table.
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
  // Someone holding a reference may still use the old table after the swap; the flag tells them it
  // has been replaced.
  if (old) InterlockedExchange(&old->Stale, 1);
  // After a failed allocation no table is published at all, so the old pipes are not used with the
  // newly selected interface.
  pdx->PipeTableBlock = NT_SUCCESS(ntStatus) ? table : nullptr;
  pdx->PipeTable = pdx->PipeTableBlock ? pdx->PipeTableBlock->Pipes : nullptr;
  pdx->PipeCount = pdx->PipeTableBlock ? count : 0;
  if (NT_SUCCESS(ntStatus) && pdx->InterfaceList && pdx->InterfaceListCount > 0) {
    oldCopy = pdx->InterfaceList[0];
    pdx->InterfaceList[0] = copy;
    // The list owns the copy now; clearing the pointer keeps the code below from freeing it.
    copy = nullptr;
  }
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  ReleasePipeTable(old);
  // A table built before the copy failed was never published, so its single reference is dropped
  // here and it is freed.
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

// Detaches the list under the lock and frees it outside. A second call finds null and does
// nothing. The pipe table is left alone, since it is a separate block with its own references.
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

// Asks for the cancellation of each pipe's current request and returns whether there was one. It
// does not wait for them to complete.
BOOLEAN CancelPendingIo(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(">> CancelPendingIo\n");
  InterlockedIncrement(&pdx->CancelAllCount);
  KIRQL irql;
  KeAcquireSpinLock(&pdx->ConfigLock, &irql);
  PIPE_TABLE* table = pdx->PipeTableBlock;
  // Taken under the lock, so the table cannot be replaced and freed between reading the pointer
  // and counting the reference. The loop can then run without ConfigLock.
  if (table) InterlockedIncrement(&table->References);
  KeReleaseSpinLock(&pdx->ConfigLock, irql);
  BOOLEAN cancelled = FALSE;
  for (ULONG i = 0; table && i < table->Count; ++i) {
    PIPE_INFO& pipe = table->Pipes[i];
    // The bus completes a cancelled transfer later, never inside IoCancelIrp,
    // so the completion routine cannot meet this lock held.
    KeAcquireSpinLock(&pipe.Lock, &irql);
    // The pipe's lock is held from this test through the cancel, so code that changes BaseIrp
    // under the same lock cannot do so in between.
    if (pipe.BaseIrp) {
      IoCancelIrp(pipe.BaseIrp);
      cancelled = TRUE;
    }
    KeReleaseSpinLock(&pipe.Lock, irql);
  }
  ReleasePipeTable(table);
  return cancelled;
}
