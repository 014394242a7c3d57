// The standard USB descriptors, packed as they come from a device, and their
// constants. Depends on the basic types only, so descriptor builders and
// user-mode code can use it.
#pragma once

#include "platform/wdm/ntdef.h"

inline constexpr UCHAR USB_DEVICE_DESCRIPTOR_TYPE = 0x01;
inline constexpr UCHAR USB_CONFIGURATION_DESCRIPTOR_TYPE = 0x02;
inline constexpr UCHAR USB_STRING_DESCRIPTOR_TYPE = 0x03;
inline constexpr UCHAR USB_INTERFACE_DESCRIPTOR_TYPE = 0x04;
inline constexpr UCHAR USB_ENDPOINT_DESCRIPTOR_TYPE = 0x05;

// Applies to bEndpointAddress; a set bit means device to host.
inline constexpr UCHAR USB_ENDPOINT_DIRECTION_MASK = 0x80;
// Applies to bmAttributes. Mask before comparing with the types below, since the higher bits can
// be set on isochronous endpoints.
inline constexpr UCHAR USB_ENDPOINT_TYPE_MASK = 0x03;
inline constexpr UCHAR USB_ENDPOINT_TYPE_CONTROL = 0x00;
inline constexpr UCHAR USB_ENDPOINT_TYPE_ISOCHRONOUS = 0x01;
inline constexpr UCHAR USB_ENDPOINT_TYPE_BULK = 0x02;
inline constexpr UCHAR USB_ENDPOINT_TYPE_INTERRUPT = 0x03;
// 0x81 gives 0x80 and so true; 0x02 gives 0 and so false.
inline constexpr bool USB_ENDPOINT_DIRECTION_IN(UCHAR address) { return (address & USB_ENDPOINT_DIRECTION_MASK) != 0; }

#pragma pack(push, 1)
// The two bytes every descriptor starts with. A walk reads them to learn the type and the distance
// to the next descriptor, so at least two bytes must remain before it looks.
struct USB_COMMON_DESCRIPTOR {
  UCHAR bLength;          // 0: bytes of this descriptor
  UCHAR bDescriptorType;  // 1
};

struct USB_DEVICE_DESCRIPTOR {
  UCHAR bLength;             //  0: 18
  UCHAR bDescriptorType;     //  1: 1
  // Binary-coded decimal: 0x0200 is USB 2.0.
  USHORT bcdUSB;             //  2
  UCHAR bDeviceClass;        //  4
  UCHAR bDeviceSubClass;     //  5
  UCHAR bDeviceProtocol;     //  6
  UCHAR bMaxPacketSize0;     //  7
  USHORT idVendor;           //  8
  USHORT idProduct;          // 10
  USHORT bcdDevice;          // 12
  // This and the next two are string descriptor indexes; 0 means no string.
  UCHAR iManufacturer;       // 14
  UCHAR iProduct;            // 15
  UCHAR iSerialNumber;       // 16
  UCHAR bNumConfigurations;  // 17
};

struct USB_CONFIGURATION_DESCRIPTOR {
  UCHAR bLength;              // 0: 9
  UCHAR bDescriptorType;      // 1: 2
  USHORT wTotalLength;        // 2: this descriptor and all that belong to it
  // Counts interfaces, not descriptors: alternate settings of one interface count once.
  UCHAR bNumInterfaces;       // 4
  // The number that selects this configuration; it need not equal the configuration's index.
  UCHAR bConfigurationValue;  // 5
  UCHAR iConfiguration;       // 6
  UCHAR bmAttributes;         // 7
  UCHAR MaxPower;             // 8: units of 2 mA
};

struct USB_INTERFACE_DESCRIPTOR {
  UCHAR bLength;             // 0: 9
  UCHAR bDescriptorType;     // 1: 4
  UCHAR bInterfaceNumber;    // 2
  // Together with bInterfaceNumber this identifies one descriptor, as several may share the
  // number.
  UCHAR bAlternateSetting;   // 3
  // Leaves out endpoint 0.
  UCHAR bNumEndpoints;       // 4
  UCHAR bInterfaceClass;     // 5
  UCHAR bInterfaceSubClass;  // 6
  UCHAR bInterfaceProtocol;  // 7
  UCHAR iInterface;          // 8
};

struct USB_ENDPOINT_DESCRIPTOR {
  UCHAR bLength;           // 0: 7
  UCHAR bDescriptorType;   // 1: 5
  UCHAR bEndpointAddress;  // 2: bit 7 set for IN
  UCHAR bmAttributes;      // 3: bits 1..0 the transfer type
  USHORT wMaxPacketSize;   // 4
  UCHAR bInterval;         // 6
};

struct USB_STRING_DESCRIPTOR {
  UCHAR bLength;          // 0
  UCHAR bDescriptorType;  // 1: 3
  // Holds (bLength - 2) / 2 characters: a bLength of 10 means 4.
  WCHAR bString[1];       // 2: UTF-16, not terminated
};
#pragma pack(pop)
static_assert(sizeof(USB_DEVICE_DESCRIPTOR) == 18);
// Fails without the packing: the USHORT member would round the size up to 10, and the endpoint
// descriptor's to 8.
static_assert(sizeof(USB_CONFIGURATION_DESCRIPTOR) == 9);
static_assert(sizeof(USB_INTERFACE_DESCRIPTOR) == 9);
static_assert(sizeof(USB_ENDPOINT_DESCRIPTOR) == 7);
using PUSB_COMMON_DESCRIPTOR = USB_COMMON_DESCRIPTOR*;
using PUSB_DEVICE_DESCRIPTOR = USB_DEVICE_DESCRIPTOR*;
using PUSB_CONFIGURATION_DESCRIPTOR = USB_CONFIGURATION_DESCRIPTOR*;
using PUSB_INTERFACE_DESCRIPTOR = USB_INTERFACE_DESCRIPTOR*;
using PUSB_ENDPOINT_DESCRIPTOR = USB_ENDPOINT_DESCRIPTOR*;
