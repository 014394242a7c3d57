/*
 * Flattens the raw bytes of a USB configuration into a list of interfaces, each holding the
 * endpoints that follow it, by stepping from one descriptor to the next by its length byte.
 */
#include "platform/wdm/internal/usb_config_walk.h"

#include <algorithm>

#include "platform/wdm/usb.h"

namespace wdm::internal {

std::vector<InterfaceInfo> WalkConfiguration(std::span<const UCHAR> bytes) {
  std::vector<InterfaceInfo> interfaces;
  if (bytes.size() < sizeof(USB_CONFIGURATION_DESCRIPTOR)) return interfaces;
  // The little-endian wTotalLength can shorten the walk but never extend it past the buffer.
  const std::size_t total = std::min<std::size_t>(bytes.size(), bytes[2] | (bytes[3] << 8));
  for (std::size_t p = 0; p + 2 <= total;) {
    const UCHAR length = bytes[p];
    // A length of 0 would keep p in place forever, so malformed lengths end the walk with what was
    // found so far.
    if (length < 2 || p + length > total) break;
    const UCHAR type = bytes[p + 1];
    if (type == USB_INTERFACE_DESCRIPTOR_TYPE && length >= sizeof(USB_INTERFACE_DESCRIPTOR)) {
      interfaces.push_back({bytes[p + 2], bytes[p + 3], bytes[p + 5], bytes[p + 6], bytes[p + 7], {}});
    } else if (type == USB_ENDPOINT_DESCRIPTOR_TYPE && length >= sizeof(USB_ENDPOINT_DESCRIPTOR) &&
               !interfaces.empty()) {
      interfaces.back().endpoints.push_back(
          {bytes[p + 2], bytes[p + 3], static_cast<USHORT>(bytes[p + 4] | (bytes[p + 5] << 8)), bytes[p + 6]});
    }
    p += length;
  }
  return interfaces;
}

}  // namespace wdm::internal
