// USB for drivers: the standard descriptors (packed, as they come from the
// device), the bus driver's request blocks (URBs) and records, the USBD
// library routines, and the internal device control codes a driver sends to
// the bus below it.
//
// Handles the bus hands out (configuration, interface, pipe, device) are
// opaque 32-bit numbers, never pointers, so the interface information record
// keeps its 16 + 20 × pipes bytes on a 64-bit build and can be copied to user
// mode as it stands.
//
// The parse routines take the descriptors as outside data: they walk by
// bLength inside wTotalLength and stop at a descriptor that is too short or
// runs past the end.
#pragma once

#include "platform/wdm/io.h"
#include "platform/wdm/ntdef.h"
#include "platform/wdm/usb100.h"

// --- Bus records.
using USBD_STATUS = LONG;
using USBD_PIPE_HANDLE = ULONG;           // 0: no pipe
using USBD_CONFIGURATION_HANDLE = ULONG;  // 0: no configuration
using USBD_INTERFACE_HANDLE = ULONG;

inline constexpr bool USBD_SUCCESS(USBD_STATUS status) { return status >= 0; }
inline constexpr USBD_STATUS USBD_STATUS_SUCCESS = 0;
inline constexpr USBD_STATUS USBD_STATUS_PENDING = 0x40000000;
inline constexpr USBD_STATUS USBD_STATUS_STALL_PID = static_cast<USBD_STATUS>(0xC0000004);
inline constexpr USBD_STATUS USBD_STATUS_DEV_NOT_RESPONDING = static_cast<USBD_STATUS>(0xC0000005);
inline constexpr USBD_STATUS USBD_STATUS_INVALID_URB_FUNCTION = static_cast<USBD_STATUS>(0x80000200);
inline constexpr USBD_STATUS USBD_STATUS_INVALID_PARAMETER = static_cast<USBD_STATUS>(0x80000300);
inline constexpr USBD_STATUS USBD_STATUS_REQUEST_FAILED = static_cast<USBD_STATUS>(0x80000500);
inline constexpr USBD_STATUS USBD_STATUS_INVALID_PIPE_HANDLE = static_cast<USBD_STATUS>(0x80000600);
inline constexpr USBD_STATUS USBD_STATUS_BUFFER_TOO_SMALL = static_cast<USBD_STATUS>(0xC0003000);
inline constexpr USBD_STATUS USBD_STATUS_DEVICE_GONE = static_cast<USBD_STATUS>(0xC0007000);
inline constexpr USBD_STATUS USBD_STATUS_CANCELED = static_cast<USBD_STATUS>(0xC0010000);

enum USBD_PIPE_TYPE : int {
  UsbdPipeTypeControl = 0,
  UsbdPipeTypeIsochronous = 1,
  UsbdPipeTypeBulk = 2,
  UsbdPipeTypeInterrupt = 3
};

struct USBD_VERSION_INFORMATION {
  ULONG USBDI_Version;
  ULONG Supported_USB_Version;
};
using PUSBD_VERSION_INFORMATION = USBD_VERSION_INFORMATION*;

struct USBD_PIPE_INFORMATION {
  USHORT MaximumPacketSize;     //  0: output
  UCHAR EndpointAddress;        //  2: output
  UCHAR Interval;               //  3: output
  USBD_PIPE_TYPE PipeType;      //  4: output
  USBD_PIPE_HANDLE PipeHandle;  //  8: output
  ULONG MaximumTransferSize;    // 12: input, the largest transfer on the pipe
  ULONG PipeFlags;              // 16: input
};
static_assert(sizeof(USBD_PIPE_INFORMATION) == 20);
using PUSBD_PIPE_INFORMATION = USBD_PIPE_INFORMATION*;

struct USBD_INTERFACE_INFORMATION {
  USHORT Length;                          //  0: bytes of this record with its pipes
  UCHAR InterfaceNumber;                  //  2: input
  UCHAR AlternateSetting;                 //  3: input
  UCHAR Class;                            //  4: output
  UCHAR SubClass;                         //  5
  UCHAR Protocol;                         //  6
  UCHAR Reserved;                         //  7
  USBD_INTERFACE_HANDLE InterfaceHandle;  //  8: output
  ULONG NumberOfPipes;                    // 12: output
  USBD_PIPE_INFORMATION Pipes[1];         // 16: NumberOfPipes entries follow
};
static_assert(sizeof(USBD_INTERFACE_INFORMATION) == 36);
using PUSBD_INTERFACE_INFORMATION = USBD_INTERFACE_INFORMATION*;

// 16 + 20 × pipes.
inline constexpr ULONG GET_USBD_INTERFACE_SIZE(ULONG pipes) {
  return static_cast<ULONG>(sizeof(USBD_INTERFACE_INFORMATION) - sizeof(USBD_PIPE_INFORMATION)) +
         pipes * static_cast<ULONG>(sizeof(USBD_PIPE_INFORMATION));
}

struct USBD_INTERFACE_LIST_ENTRY {
  PUSB_INTERFACE_DESCRIPTOR InterfaceDescriptor;
  PUSBD_INTERFACE_INFORMATION Interface;  // set by USBD_CreateConfigurationRequestEx
};
using PUSBD_INTERFACE_LIST_ENTRY = USBD_INTERFACE_LIST_ENTRY*;

// --- Request blocks.
inline constexpr USHORT URB_FUNCTION_SELECT_CONFIGURATION = 0x0000;
inline constexpr USHORT URB_FUNCTION_SELECT_INTERFACE = 0x0001;
inline constexpr USHORT URB_FUNCTION_ABORT_PIPE = 0x0002;
inline constexpr USHORT URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009;
inline constexpr USHORT URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B;
inline constexpr USHORT URB_FUNCTION_VENDOR_DEVICE = 0x0017;
inline constexpr USHORT URB_FUNCTION_VENDOR_INTERFACE = 0x0018;
inline constexpr USHORT URB_FUNCTION_VENDOR_ENDPOINT = 0x0019;
inline constexpr USHORT URB_FUNCTION_CLASS_DEVICE = 0x001A;
inline constexpr USHORT URB_FUNCTION_CLASS_INTERFACE = 0x001B;
inline constexpr USHORT URB_FUNCTION_CLASS_ENDPOINT = 0x001C;
inline constexpr USHORT URB_FUNCTION_RESET_PIPE = 0x001E;
inline constexpr USHORT URB_FUNCTION_CLASS_OTHER = 0x001F;
inline constexpr USHORT URB_FUNCTION_VENDOR_OTHER = 0x0020;

inline constexpr ULONG USBD_TRANSFER_DIRECTION_IN = 0x00000001;
inline constexpr ULONG USBD_SHORT_TRANSFER_OK = 0x00000002;

union URB;
using PURB = URB*;

struct URB_HEADER {
  USHORT Length;           //  0: bytes of the whole request block
  USHORT Function;         //  2: URB_FUNCTION_*
  USBD_STATUS Status;      //  4: the bus's answer
  ULONG UsbdDeviceHandle;  //  8
  ULONG UsbdFlags;         // 12
};
static_assert(sizeof(URB_HEADER) == 16);

struct URB_HCD_AREA {
  PVOID Reserved8[8];  // the bus's own
};

struct URB_SELECT_INTERFACE {
  URB_HEADER Hdr;
  USBD_CONFIGURATION_HANDLE ConfigurationHandle;
  USBD_INTERFACE_INFORMATION Interface;  // its pipes follow
};
static_assert(sizeof(URB_SELECT_INTERFACE) == 56);

struct URB_SELECT_CONFIGURATION {
  URB_HEADER Hdr;
  PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor;  // null: close the configuration
  USBD_CONFIGURATION_HANDLE ConfigurationHandle;          // output
  USBD_INTERFACE_INFORMATION Interface;                   // first of the interfaces, one after the other
};

struct URB_PIPE_REQUEST {
  URB_HEADER Hdr;
  USBD_PIPE_HANDLE PipeHandle;
  ULONG Reserved;
};
static_assert(sizeof(URB_PIPE_REQUEST) == 24);

struct URB_CONTROL_DESCRIPTOR_REQUEST {
  URB_HEADER Hdr;
  PVOID Reserved;
  ULONG Reserved0;
  ULONG TransferBufferLength;  // in: bytes asked for; out: bytes moved
  PVOID TransferBuffer;
  PMDL TransferBufferMDL;
  URB* UrbLink;
  URB_HCD_AREA hca;
  USHORT Reserved1;
  UCHAR Index;
  UCHAR DescriptorType;
  USHORT LanguageId;
  USHORT Reserved2;
};

struct URB_BULK_OR_INTERRUPT_TRANSFER {
  URB_HEADER Hdr;
  USBD_PIPE_HANDLE PipeHandle;
  ULONG TransferFlags;         // USBD_TRANSFER_DIRECTION_IN, USBD_SHORT_TRANSFER_OK
  ULONG TransferBufferLength;  // in: bytes asked for; out: bytes moved
  PVOID TransferBuffer;
  PMDL TransferBufferMDL;
  URB* UrbLink;
  URB_HCD_AREA hca;
};

struct URB_CONTROL_VENDOR_OR_CLASS_REQUEST {
  URB_HEADER Hdr;
  PVOID Reserved;
  ULONG TransferFlags;
  ULONG TransferBufferLength;
  PVOID TransferBuffer;
  PMDL TransferBufferMDL;
  URB* UrbLink;
  URB_HCD_AREA hca;
  UCHAR RequestTypeReservedBits;
  UCHAR Request;
  USHORT Value;
  USHORT Index;
  USHORT Reserved1;
};

union URB {
  URB_HEADER UrbHeader;
  URB_SELECT_INTERFACE UrbSelectInterface;
  URB_SELECT_CONFIGURATION UrbSelectConfiguration;
  URB_PIPE_REQUEST UrbPipeRequest;
  URB_CONTROL_DESCRIPTOR_REQUEST UrbControlDescriptorRequest;
  URB_BULK_OR_INTERRUPT_TRANSFER UrbBulkOrInterruptTransfer;
  URB_CONTROL_VENDOR_OR_CLASS_REQUEST UrbControlVendorClassRequest;
};

// 36 + 20 × pipes.
inline constexpr ULONG GET_SELECT_INTERFACE_REQUEST_SIZE(ULONG pipes) {
  return static_cast<ULONG>(sizeof(URB_SELECT_INTERFACE)) - static_cast<ULONG>(sizeof(USBD_INTERFACE_INFORMATION)) +
         GET_USBD_INTERFACE_SIZE(pipes);
}

inline void UsbBuildGetDescriptorRequest(URB* urb, USHORT length, UCHAR descriptor_type, UCHAR index,
                                         USHORT language_id, PVOID transfer_buffer, PMDL transfer_buffer_mdl,
                                         ULONG transfer_buffer_length, URB* link) {
  URB_CONTROL_DESCRIPTOR_REQUEST& r = urb->UrbControlDescriptorRequest;
  r.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
  r.Hdr.Length = length;
  r.TransferBufferLength = transfer_buffer_length;
  r.TransferBufferMDL = transfer_buffer_mdl;
  r.TransferBuffer = transfer_buffer;
  r.DescriptorType = descriptor_type;
  r.Index = index;
  r.LanguageId = language_id;
  r.UrbLink = link;
}

inline void UsbBuildSelectConfigurationRequest(URB* urb, USHORT length, PUSB_CONFIGURATION_DESCRIPTOR configuration) {
  urb->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
  urb->UrbHeader.Length = length;
  urb->UrbSelectConfiguration.ConfigurationDescriptor = configuration;
}

inline void UsbBuildInterruptOrBulkTransferRequest(URB* urb, USHORT length, USBD_PIPE_HANDLE pipe,
                                                   PVOID transfer_buffer, PMDL transfer_buffer_mdl,
                                                   ULONG transfer_buffer_length, ULONG transfer_flags, URB* link) {
  URB_BULK_OR_INTERRUPT_TRANSFER& r = urb->UrbBulkOrInterruptTransfer;
  r.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
  r.Hdr.Length = length;
  r.PipeHandle = pipe;
  r.TransferFlags = transfer_flags;
  r.TransferBufferLength = transfer_buffer_length;
  r.TransferBufferMDL = transfer_buffer_mdl;
  r.TransferBuffer = transfer_buffer;
  r.UrbLink = link;
}

inline void UsbBuildVendorRequest(URB* urb, USHORT function, USHORT length, ULONG transfer_flags, UCHAR reserved_bits,
                                  UCHAR request, USHORT value, USHORT index, PVOID transfer_buffer,
                                  PMDL transfer_buffer_mdl, ULONG transfer_buffer_length, URB* link) {
  URB_CONTROL_VENDOR_OR_CLASS_REQUEST& r = urb->UrbControlVendorClassRequest;
  r.Hdr.Function = function;
  r.Hdr.Length = length;
  r.TransferBufferLength = transfer_buffer_length;
  r.TransferBufferMDL = transfer_buffer_mdl;
  r.TransferBuffer = transfer_buffer;
  r.RequestTypeReservedBits = reserved_bits;
  r.Request = request;
  r.Value = value;
  r.Index = index;
  r.TransferFlags = transfer_flags;
  r.UrbLink = link;
}

// --- Internal device control codes of the USB bus (METHOD_NEITHER; the URB
// or the port status word in Parameters.Others.Argument1).
inline constexpr ULONG IOCTL_INTERNAL_USB_SUBMIT_URB = CTL_CODE(FILE_DEVICE_USB, 0, METHOD_NEITHER, FILE_ANY_ACCESS);
inline constexpr ULONG IOCTL_INTERNAL_USB_RESET_PORT = CTL_CODE(FILE_DEVICE_USB, 1, METHOD_NEITHER, FILE_ANY_ACCESS);
inline constexpr ULONG IOCTL_INTERNAL_USB_GET_PORT_STATUS =
    CTL_CODE(FILE_DEVICE_USB, 4, METHOD_NEITHER, FILE_ANY_ACCESS);
inline constexpr ULONG IOCTL_INTERNAL_USB_CYCLE_PORT = CTL_CODE(FILE_DEVICE_USB, 7, METHOD_NEITHER, FILE_ANY_ACCESS);
static_assert(IOCTL_INTERNAL_USB_SUBMIT_URB == 0x220003 && IOCTL_INTERNAL_USB_RESET_PORT == 0x220007 &&
              IOCTL_INTERNAL_USB_GET_PORT_STATUS == 0x220013 && IOCTL_INTERNAL_USB_CYCLE_PORT == 0x22001F);
inline constexpr ULONG USBD_PORT_ENABLED = 0x00000001;
inline constexpr ULONG USBD_PORT_CONNECTED = 0x00000002;

// --- USBD library routines.
void USBD_GetUSBDIVersion(PUSBD_VERSION_INFORMATION version);

// The first interface descriptor at or after `start` (inside `configuration`)
// that matches every criterion not -1; null when there is none.
PUSB_INTERFACE_DESCRIPTOR USBD_ParseConfigurationDescriptorEx(PUSB_CONFIGURATION_DESCRIPTOR configuration, PVOID start,
                                                              LONG interface_number, LONG alternate_setting,
                                                              LONG interface_class, LONG interface_subclass,
                                                              LONG interface_protocol);

// The first descriptor of `type` at or after `start` inside `total_length`
// bytes from `buffer`; null when there is none.
PUSB_COMMON_DESCRIPTOR USBD_ParseDescriptors(PVOID buffer, ULONG total_length, PVOID start, LONG type);

// A select-configuration request from pool for the interfaces of `list` (ended
// by an entry without descriptor), each with room for its bNumEndpoints pipes
// and MaximumTransferSize set to the bus's default; each entry's Interface
// points into the request. Null when no memory. The caller frees it with
// ExFreePool.
PURB USBD_CreateConfigurationRequestEx(PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSBD_INTERFACE_LIST_ENTRY list);

// The bus's default largest transfer.
inline constexpr ULONG USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE = 4096;
