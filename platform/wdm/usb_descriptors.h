// Building the descriptors of a simulated USB device.
//
//   auto config = wdm::ConfigurationBuilder()
//                     .Interface(0, 0, 2)
//                     .Raw({5, 0x24, 0, 0x10, 0x01})      // a class-specific descriptor
//                     .Endpoint(0x81, USB_ENDPOINT_TYPE_BULK)
//                     .Endpoint(0x02, USB_ENDPOINT_TYPE_BULK)
//                     .Build();
#pragma once

#include <vector>

#include "platform/wdm/ntdef.h"
#include "platform/wdm/usb100.h"  // the descriptor and endpoint type constants

namespace wdm {

// An 18-byte device descriptor (USB 2.0, bMaxPacketSize0 64).
std::vector<UCHAR> DeviceDescriptorBytes(USHORT vendor, USHORT product, UCHAR configurations = 1);

// One configuration with one vendor-specific interface holding a bulk IN and
// a bulk OUT endpoint (packets of 64 bytes); with `class_descriptor`, a
// class-specific descriptor stands between the interface and its endpoints.
std::vector<UCHAR> BulkPairConfiguration(UCHAR in_endpoint, UCHAR out_endpoint, bool class_descriptor = false);

class ConfigurationBuilder {
 public:
  explicit ConfigurationBuilder(UCHAR configuration_value = 1) : value_(configuration_value) {}

  // `endpoints` is the count the descriptor states (bNumEndpoints), whatever follows.
  ConfigurationBuilder& Interface(UCHAR number, UCHAR alternate, UCHAR endpoints, UCHAR interface_class = 0xFF,
                                  UCHAR subclass = 0, UCHAR protocol = 0);
  ConfigurationBuilder& Endpoint(UCHAR address, UCHAR type, USHORT max_packet = 64, UCHAR interval = 0);
  // Any descriptor, byte for byte (class-specific ones, or broken ones).
  ConfigurationBuilder& Raw(std::vector<UCHAR> descriptor);

  // The configuration descriptor with what was added behind it; wTotalLength
  // and bNumInterfaces (distinct interface numbers) are filled in.
  std::vector<UCHAR> Build() const;

 private:
  UCHAR value_;
  std::vector<UCHAR> body_;
  std::vector<UCHAR> interface_numbers_;
};

}  // namespace wdm
