// Where the transfer buffer and its length sit in the request blocks that
// carry one (their layouts differ), and the pipe entries of an interface
// information record.
#pragma once

#include "platform/wdm/usb.h"

namespace wdm::internal {

struct TransferFields {
  ULONG* length = nullptr;  // TransferBufferLength; null for blocks without a transfer
  PVOID* buffer = nullptr;
  PMDL* mdl = nullptr;
};

inline TransferFields TransferFieldsOf(URB* urb) {
  switch (urb->UrbHeader.Function) {
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE: {
      auto& r = urb->UrbControlDescriptorRequest;
      return {&r.TransferBufferLength, &r.TransferBuffer, &r.TransferBufferMDL};
    }
    case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER: {
      auto& r = urb->UrbBulkOrInterruptTransfer;
      return {&r.TransferBufferLength, &r.TransferBuffer, &r.TransferBufferMDL};
    }
    case URB_FUNCTION_VENDOR_DEVICE:
    case URB_FUNCTION_VENDOR_INTERFACE:
    case URB_FUNCTION_VENDOR_ENDPOINT:
    case URB_FUNCTION_VENDOR_OTHER:
    case URB_FUNCTION_CLASS_DEVICE:
    case URB_FUNCTION_CLASS_INTERFACE:
    case URB_FUNCTION_CLASS_ENDPOINT:
    case URB_FUNCTION_CLASS_OTHER: {
      auto& r = urb->UrbControlVendorClassRequest;
      return {&r.TransferBufferLength, &r.TransferBuffer, &r.TransferBufferMDL};
    }
    default:
      return {};
  }
}

// The buffer descriptor list's memory when there is one, else the plain buffer.
inline void* TransferBuffer(const TransferFields& fields) {
  if (*fields.mdl) return MmGetSystemAddressForMdlSafe(*fields.mdl, NormalPagePriority);
  return *fields.buffer;
}

// Whether the buffer can take TransferBufferLength bytes.
inline bool TransferBufferFits(const TransferFields& fields) {
  if (*fields.length == 0) return true;
  if (*fields.mdl) return MmGetMdlByteCount(*fields.mdl) >= *fields.length;
  return *fields.buffer != nullptr;
}

inline USBD_PIPE_INFORMATION* PipeAt(USBD_INTERFACE_INFORMATION* interface, ULONG index) {
  return reinterpret_cast<USBD_PIPE_INFORMATION*>(reinterpret_cast<UCHAR*>(interface) + GET_USBD_INTERFACE_SIZE(0) +
                                                  index * sizeof(USBD_PIPE_INFORMATION));
}

}  // namespace wdm::internal
