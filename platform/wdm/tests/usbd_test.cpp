// The USBD routines over descriptors a device may get wrong: every walk stays
// inside wTotalLength and stops at a descriptor too short or too long.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/wdm/usb_descriptors.h"
#include "platform/wdm/wdm.h"

namespace {

using wdm::ConfigurationBuilder;

// The interface numbers (with alternate settings) the parse finds, in order.
std::vector<std::pair<int, int>> Interfaces(std::vector<UCHAR> bytes) {
  // `bytes` is taken by value, so the buffer lives until this function returns, and the
  // descriptors the parse hands back point into it.
  auto* configuration = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(bytes.data());
  std::vector<std::pair<int, int>> found;
  PVOID start = configuration;
  // With every criterion at -1 the parse accepts any interface descriptor, and null ends the loop,
  // whether the walk reached the end or stopped at a bad length.
  while (PUSB_INTERFACE_DESCRIPTOR interface =
             USBD_ParseConfigurationDescriptorEx(configuration, start, -1, -1, -1, -1, -1)) {
    found.emplace_back(interface->bInterfaceNumber, interface->bAlternateSetting);
    // The parse looks at or after `start`, so `start` has to pass the interface just found;
    // otherwise the same one would come back for ever.
    start = reinterpret_cast<PUCHAR>(interface) + interface->bLength;
  }
  return found;
}

TEST(Usbd, InterfacesAreFoundByWalkingTheDescriptorsLengths) {
  using Found = std::vector<std::pair<int, int>>;
  // Complete, this is 27 bytes: 9 for the configuration and 9 for each interface.
  std::vector<UCHAR> short_total = ConfigurationBuilder().Interface(0, 0, 0).Interface(1, 0, 0).Build();
  // Byte 2 is the low byte of wTotalLength, and the high byte is already 0. The new total of 22
  // leaves 4 bytes of the second interface, while the vector still holds all 27, so only a walk
  // that honours wTotalLength misses it.
  short_total[2] = 9 + 9 + 4;  // wTotalLength ends inside the second interface
  const struct {
    const char* name;
    std::vector<UCHAR> bytes;
    Found expected;
  } kCases[] = {
      {"two interfaces, a class descriptor between",
       ConfigurationBuilder().Interface(0, 0, 1).Raw({5, 0x24, 1, 2, 3}).Endpoint(0x81, 2).Interface(1, 0, 0).Build(),
       Found{{0, 0}, {1, 0}}},
      {"alternate settings count as interfaces", ConfigurationBuilder().Interface(0, 0, 0).Interface(0, 1, 0).Build(),
       Found{{0, 0}, {0, 1}}},
      {"a descriptor of length 0 ends the walk",
       ConfigurationBuilder().Interface(0, 0, 0).Raw({0, 4, 1, 0, 0, 0, 0, 0, 0}).Interface(2, 0, 0).Build(),
       Found{{0, 0}}},
      // An interface descriptor too short to hold its fields is passed over.
      {"a short interface descriptor", ConfigurationBuilder().Raw({4, 4, 7, 0}).Interface(1, 0, 0).Build(),
       Found{{1, 0}}},
      {"wTotalLength cuts the second interface", short_total, Found{{0, 0}}},
      {"a descriptor running past the end", ConfigurationBuilder().Interface(0, 0, 0).Raw({200, 4}).Build(),
       Found{{0, 0}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Interfaces(c.bytes), c.expected);
  }
}

// Checks where the interface records lie in the request: they follow each other without gaps, and
// each is as long as its own pipe count requires.
TEST(Usbd, AConfigurationRequestHasRoomForEachInterfacesPipes) {
  std::vector<UCHAR> bytes =
      ConfigurationBuilder().Interface(0, 0, 2).Endpoint(0x81, 2).Endpoint(0x02, 2).Interface(1, 0, 0).Build();
  auto* configuration = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(bytes.data());
  // Two entries are filled below; the third stays zero, and its null descriptor ends the list.
  USBD_INTERFACE_LIST_ENTRY list[3] = {};
  list[0].InterfaceDescriptor = USBD_ParseConfigurationDescriptorEx(configuration, configuration, 0, 0, -1, -1, -1);
  list[1].InterfaceDescriptor = USBD_ParseConfigurationDescriptorEx(configuration, configuration, 1, 0, -1, -1, -1);
  PURB urb = USBD_CreateConfigurationRequestEx(configuration, list);
  ASSERT_NE(urb, nullptr);
  EXPECT_EQ(urb->UrbHeader.Function, URB_FUNCTION_SELECT_CONFIGURATION);
  EXPECT_EQ(urb->UrbSelectConfiguration.ConfigurationDescriptor, configuration);
  // The first interface with two pipes, then the second with none.
  EXPECT_EQ(list[0].Interface->Length, 16 + 2 * 20);
  EXPECT_EQ(list[0].Interface->NumberOfPipes, 2u);
  EXPECT_EQ(list[0].Interface->Pipes[0].MaximumTransferSize, USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE);
  // 56 is 16 + 2 × 20. The second record starts where the first one's pipes end, not at a multiple
  // of sizeof(USBD_INTERFACE_INFORMATION), which is 36 because it includes one pipe.
  EXPECT_EQ(reinterpret_cast<PUCHAR>(list[1].Interface), reinterpret_cast<PUCHAR>(list[0].Interface) + 56);
  EXPECT_EQ(list[1].Interface->Length, 16);
  // The header's length runs from the start of the request to the end of the last record, here 16
  // bytes long because it has no pipes.
  EXPECT_EQ(urb->UrbHeader.Length, reinterpret_cast<PUCHAR>(list[1].Interface) + 16 - reinterpret_cast<PUCHAR>(urb));
  EXPECT_EQ(GET_SELECT_INTERFACE_REQUEST_SIZE(2), 76u);  // 36 + 20 × 2
  // Both `list` entries point into this block, so their Interface pointers are dead from here on.
  ExFreePool(urb);
}

}  // namespace
