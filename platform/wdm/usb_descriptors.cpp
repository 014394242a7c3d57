/*
 * Produces the byte arrays that a simulated device serves as its descriptors. The builder appends
 * interface, endpoint and raw descriptors to one body in call order, and Build puts the 9-byte
 * configuration header in front once the size is known. Order matters, since an endpoint belongs
 * to the interface appended before it. Multi-byte fields are written low byte first.
 */
#include "platform/wdm/usb_descriptors.h"

#include <algorithm>

#include "platform/wdm/usb.h"

namespace wdm {

std::vector<UCHAR> DeviceDescriptorBytes(USHORT vendor, USHORT product, UCHAR configurations) {
  return {18,
          USB_DEVICE_DESCRIPTOR_TYPE,
          0x00,
          0x02,  // bcdUSB 2.00
          0x00,
          0x00,
          0x00,
          64,
          static_cast<UCHAR>(vendor & 0xFF),
          static_cast<UCHAR>(vendor >> 8),
          static_cast<UCHAR>(product & 0xFF),
          static_cast<UCHAR>(product >> 8),
          0x00,
          0x01,  // bcdDevice 1.00
          1,
          2,
          3,
          configurations};
}

ConfigurationBuilder& ConfigurationBuilder::Interface(UCHAR number, UCHAR alternate, UCHAR endpoints,
                                                      UCHAR interface_class, UCHAR subclass, UCHAR protocol) {
  body_.insert(body_.end(), {9, USB_INTERFACE_DESCRIPTOR_TYPE, number, alternate, endpoints, interface_class, subclass,
                             protocol, 0});
  // Alternate settings repeat their interface's number, so only new numbers are recorded:
  // interfaces 0, 0 and 1 give a bNumInterfaces of 2.
  if (std::find(interface_numbers_.begin(), interface_numbers_.end(), number) == interface_numbers_.end()) {
    interface_numbers_.push_back(number);
  }
  return *this;
}

ConfigurationBuilder& ConfigurationBuilder::Endpoint(UCHAR address, UCHAR type, USHORT max_packet, UCHAR interval) {
  body_.insert(body_.end(), {7, USB_ENDPOINT_DESCRIPTOR_TYPE, address, type, static_cast<UCHAR>(max_packet & 0xFF),
                             static_cast<UCHAR>(max_packet >> 8), interval});
  return *this;
}

ConfigurationBuilder& ConfigurationBuilder::Raw(std::vector<UCHAR> descriptor) {
  body_.insert(body_.end(), descriptor.begin(), descriptor.end());
  return *this;
}

std::vector<UCHAR> ConfigurationBuilder::Build() const {
  // wTotalLength counts this header too: one interface (9) and two endpoints (7 each) make 9 + 23
  // = 32, stored as 0x20, 0x00.
  const std::size_t total = 9 + body_.size();
  const UCHAR header[9] = {9,
                           USB_CONFIGURATION_DESCRIPTOR_TYPE,
                           static_cast<UCHAR>(total & 0xFF),
                           static_cast<UCHAR>(total >> 8),
                           static_cast<UCHAR>(interface_numbers_.size()),
                           value_,
                           0,
                           0x80,  // bus powered
                           50};   // 100 mA
  // The result is a fresh copy and the builder stays unchanged, so more descriptors can be added
  // and Build called again.
  std::vector<UCHAR> bytes(total);
  std::copy(std::begin(header), std::end(header), bytes.begin());
  std::copy(body_.begin(), body_.end(), bytes.begin() + 9);
  return bytes;
}

std::vector<UCHAR> BulkPairConfiguration(UCHAR in_endpoint, UCHAR out_endpoint, bool class_descriptor) {
  ConfigurationBuilder builder;
  builder.Interface(0, 0, 2);
  // Raw has to come between Interface and Endpoint here, because the body keeps the order of the
  // calls.
  if (class_descriptor) builder.Raw({5, 0x24, 0x00, 0x10, 0x01});  // a class-specific header
  builder.Endpoint(in_endpoint, USB_ENDPOINT_TYPE_BULK).Endpoint(out_endpoint, USB_ENDPOINT_TYPE_BULK);
  return builder.Build();
}

}  // namespace wdm
