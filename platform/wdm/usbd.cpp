// The USBD library routines. Descriptors are device data: every walk stays
// inside the given length and stops at a descriptor shorter than its header or
// one running past the end.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/wdm/ex.h"
#include "platform/wdm/usb.h"

void USBD_GetUSBDIVersion(PUSBD_VERSION_INFORMATION version) {
  if (!version) return;
  version->USBDI_Version = 0x00000500;
  version->Supported_USB_Version = 0x00000200;
}

// Returns the first descriptor of the wanted type at or after start, or null. A start equal to the
// buffer's end is valid and finds nothing, so a caller can resume behind the last descriptor.
PUSB_COMMON_DESCRIPTOR USBD_ParseDescriptors(PVOID buffer, ULONG total_length, PVOID start, LONG type) {
  auto* base = static_cast<UCHAR*>(buffer);
  UCHAR* const end = base + total_length;
  auto* p = static_cast<UCHAR*>(start);
  if (p < base || p > end) return nullptr;
  // The two bytes read below, length and type, must both lie inside the buffer.
  while (end - p >= 2) {
    const UCHAR length = p[0];
    // A length of 0 would keep p in place and loop for good. A length of 9 with 7 bytes left ends
    // the walk, even when the type would have matched.
    if (length < 2 || length > end - p) return nullptr;
    if (p[1] == type) return reinterpret_cast<PUSB_COMMON_DESCRIPTOR>(p);
    p += length;
  }
  return nullptr;
}

// Finds the first interface descriptor from start on that meets all five criteria; -1 leaves a
// criterion open. The caller's buffer must hold wTotalLength bytes, since that field bounds the
// walk.
PUSB_INTERFACE_DESCRIPTOR USBD_ParseConfigurationDescriptorEx(PUSB_CONFIGURATION_DESCRIPTOR configuration, PVOID start,
                                                              LONG interface_number, LONG alternate_setting,
                                                              LONG interface_class, LONG interface_subclass,
                                                              LONG interface_protocol) {
  const ULONG total = configuration->wTotalLength;
  auto* p = static_cast<UCHAR*>(start);
  for (;;) {
    auto* found = USBD_ParseDescriptors(configuration, total, p, USB_INTERFACE_DESCRIPTOR_TYPE);
    if (!found) return nullptr;
    // Step on before the descriptor is judged, so both a short one and a mismatch resume behind
    // it. The parser has already checked that bLength is at least 2 and ends inside the buffer.
    p = reinterpret_cast<UCHAR*>(found) + found->bLength;
    if (found->bLength < sizeof(USB_INTERFACE_DESCRIPTOR)) continue;  // too short to hold its fields
    auto* interface = reinterpret_cast<PUSB_INTERFACE_DESCRIPTOR>(found);
    if ((interface_number == -1 || interface->bInterfaceNumber == interface_number) &&
        (alternate_setting == -1 || interface->bAlternateSetting == alternate_setting) &&
        (interface_class == -1 || interface->bInterfaceClass == interface_class) &&
        (interface_subclass == -1 || interface->bInterfaceSubClass == interface_subclass) &&
        (interface_protocol == -1 || interface->bInterfaceProtocol == interface_protocol)) {
      return interface;
    }
  }
}

// Measures the request in one pass over the list and fills it in a second. The list ends at an
// entry without an InterfaceDescriptor. The caller owns the returned pool block, and the Interface
// pointers written into the list point into it, so they die with it.
PURB USBD_CreateConfigurationRequestEx(PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSBD_INTERFACE_LIST_ENTRY list) {
  // The structure already contains one interface record, which is taken off here because the loop
  // adds a record of the right size per entry.
  std::size_t bytes = sizeof(URB_SELECT_CONFIGURATION) - sizeof(USBD_INTERFACE_INFORMATION);
  for (PUSBD_INTERFACE_LIST_ENTRY entry = list; entry->InterfaceDescriptor; ++entry) {
    bytes += GET_USBD_INTERFACE_SIZE(entry->InterfaceDescriptor->bNumEndpoints);
  }
  bytes = std::max(bytes, offsetof(URB_SELECT_CONFIGURATION, Interface));
  if (bytes > 0xFFFF) return nullptr;  // more than a request block's length can say
  auto* urb = static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, bytes, MakePoolTag('U', 'S', 'B', 'D')));
  if (!urb) return nullptr;
  std::memset(urb, 0, bytes);
  UsbBuildSelectConfigurationRequest(urb, static_cast<USHORT>(bytes), configuration);
  auto* p = reinterpret_cast<UCHAR*>(&urb->UrbSelectConfiguration.Interface);
  for (PUSBD_INTERFACE_LIST_ENTRY entry = list; entry->InterfaceDescriptor; ++entry) {
    const UCHAR pipes = entry->InterfaceDescriptor->bNumEndpoints;
    auto* interface = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(p);
    // Must be the same size formula as in the measuring pass, or the records would outrun the
    // allocation.
    interface->Length = static_cast<USHORT>(GET_USBD_INTERFACE_SIZE(pipes));
    interface->InterfaceNumber = entry->InterfaceDescriptor->bInterfaceNumber;
    interface->AlternateSetting = entry->InterfaceDescriptor->bAlternateSetting;
    interface->NumberOfPipes = pipes;
    for (UCHAR i = 0; i < pipes; ++i) {
      interface->Pipes[i].MaximumTransferSize = USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE;
      interface->Pipes[i].PipeFlags = 0;
    }
    entry->Interface = interface;
    p += interface->Length;
  }
  return urb;
}
