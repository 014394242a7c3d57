// The bus's own reading of a device's configuration descriptor: interfaces
// with the endpoints that follow each, walked by bLength inside wTotalLength
// (and inside the bytes there are), skipping class-specific descriptors and
// stopping at one that is too short or runs past the end.
#pragma once

#include <span>
#include <vector>

#include "platform/wdm/ntdef.h"

namespace wdm::internal {

struct EndpointInfo {
  UCHAR address;
  UCHAR attributes;
  USHORT max_packet;
  UCHAR interval;
};

struct InterfaceInfo {
  UCHAR number;
  UCHAR alternate;
  UCHAR interface_class;
  UCHAR subclass;
  UCHAR protocol;
  std::vector<EndpointInfo> endpoints;
};

std::vector<InterfaceInfo> WalkConfiguration(std::span<const UCHAR> bytes);

}  // namespace wdm::internal
