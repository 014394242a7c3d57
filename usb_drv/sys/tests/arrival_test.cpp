// A device's arrival: the device interface and its class, the per-device
// registry parameters, the pipes of the selected interface, and starts that
// meet bad descriptors or run out of memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/wdm/debug_output.h"
#include "testing/temp_dir.h"
#include "platform/wdm/verifier.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/usb_drv.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::IsEmpty;

constexpr char kDefaultClassSuffix[] = "#{00a72d2b-f93a-418e-ab72-d7c43154cb75}";

// A fresh layer home (and so a fresh registry) for one case of a table.
class FreshLayerHome {
 public:
  FreshLayerHome() : old_(std::getenv("WIN_LAYER_HOME")) { ::setenv("WIN_LAYER_HOME", dir_.path().c_str(), 1); }
  ~FreshLayerHome() { ::setenv("WIN_LAYER_HOME", old_.c_str(), 1); }

 private:
  std::string old_;
  testing_kit::TempDir dir_{"winlayer"};
};

bool Printed(const std::string& line) {
  const std::vector<std::string> lines = wdm::DebugLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Shuts the rig down and expects nothing left behind and nothing reported.
void ExpectCleanShutdown(Rig& rig) {
  EXPECT_EQ(rig.Shutdown(), 0u) << "pool blocks left at unload";
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
}

PropertyRecord Properties(Rig& rig, int port) {
  Handle device;
  PropertyRecord record = {};
  EXPECT_EQ(rig.Open(rig.InterfacePath(port), &device), STATUS_SUCCESS);
  const Result result = rig.Ioctl(device, IOCTL_GET_PROPERTY, nullptr, 0, &record, sizeof record);
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  EXPECT_EQ(result.information, sizeof record);
  rig.Close(device);
  return record;
}

TEST(Arrival, TheInterfaceClassComesFromTheRegistryWhenItNamesAValidOne) {
  const struct {
    const char* value;  // null: no value at all
    const char* first_line;
    const char* path_suffix;
  } kCases[] = {
      {nullptr, "ClassGUID not found in Registry!", kDefaultClassSuffix},
      {"", "ClassGUID not found in Registry!", kDefaultClassSuffix},
      {"{6B9F8E2A-0C1D-4E5F-8A9B-0C1D2E3F4A5B}", nullptr, "#{6b9f8e2a-0c1d-4e5f-8a9b-0c1d2e3f4a5b}"},
      // 38 characters that are no identifier.
      {"{6B9F8E2A-0C1D-4E5F-8A9B-0C1D2E3F4A5G}", "Invalid ClassGUID found in Registry!", kDefaultClassSuffix},
      // 39 characters do not fit the buffer: not found, even with a valid identifier in front.
      {"{6B9F8E2A-0C1D-4E5F-8A9B-0C1D2E3F4A5B}X", "ClassGUID not found in Registry!", kDefaultClassSuffix},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value ? c.value : "(no value)");
    FreshLayerHome home;
    if (c.value) SetRegistryString(ServiceKey(), "ClassGUID", c.value);
    Rig rig;
    NTSTATUS arrival;
    const int port = rig.Plug(BulkDevice(), &arrival);
    EXPECT_EQ(arrival, STATUS_SUCCESS);
    if (c.first_line) {
      EXPECT_TRUE(Printed(c.first_line));
      EXPECT_TRUE(Printed("Using default ClassGUID."));
    } else {
      EXPECT_FALSE(Printed("Using default ClassGUID."));
    }
    EXPECT_TRUE(EndsWith(rig.InterfacePath(port), c.path_suffix)) << rig.InterfacePath(port);
    EXPECT_EQ(rig.InterfacePath(port).rfind("\\\\?\\USB#VID_0005&PID_01A5#", 0), 0u);
    ExpectCleanShutdown(rig);
  }
}

TEST(Arrival, ParametersComeFromTheSubkeyOfTheDevicesVendorAndProduct) {
  const struct {
    const char* name;
    std::string key;  // "" for none
    bool string_values;
    ULONG max_transfer;
    UCHAR renum;
    const char* max_line;
    const char* renum_line;
  } kCases[] = {
      {"no subkey", "", false, 65536, 0, "MaxTransfer not found in Registry!  Defaulting to 65536, 0x10000",
       "RenumOnHibernate not found in Registry!  Defaulting to 0x0"},
      {"own subkey", DeviceKey(0x0005, 0x01A5), false, 4096, 1, "MaxTransferSize set to 4096, 0x1000",
       "RenumOnHibernate set to 0x1"},
      {"another device's subkey", DeviceKey(0x0005, 0x01A6), false, 65536, 0,
       "MaxTransfer not found in Registry!  Defaulting to 65536, 0x10000",
       "RenumOnHibernate not found in Registry!  Defaulting to 0x0"},
      // Values of another type are not written into the driver's numbers.
      {"text values", DeviceKey(0x0005, 0x01A5), true, 65536, 0,
       "MaxTransfer not found in Registry!  Defaulting to 65536, 0x10000",
       "RenumOnHibernate not found in Registry!  Defaulting to 0x0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FreshLayerHome home;
    Rig rig;
    if (!c.key.empty()) {
      if (c.string_values) {
        SetRegistryString(c.key, "MaxTransfer", "4096");
        SetRegistryString(c.key, "RenumOnHibernate", "1");
      } else {
        SetRegistryDword(c.key, "MaxTransfer", 4096);
        SetRegistryDword(c.key, "RenumOnHibernate", 1);
      }
    }
    const int port = rig.Plug(BulkDevice());
    EXPECT_TRUE(Printed(c.max_line));
    EXPECT_TRUE(Printed(c.renum_line));
    const PropertyRecord record = Properties(rig, port);
    EXPECT_EQ(record.MaxTransfer, c.max_transfer);
    EXPECT_EQ(record.RenumOnHibernate, c.renum);
    EXPECT_EQ(record.Unused[0] | record.Unused[1] | record.Unused[2] | record.Reserved[0] | record.Reserved[7], 0);
    ExpectCleanShutdown(rig);
  }
}

// The interface information block GET_PIPE_INFO returns, as bytes.
std::vector<UCHAR> PipeInfo(Rig& rig, int port) {
  Handle device;
  EXPECT_EQ(rig.Open(rig.InterfacePath(port), &device), STATUS_SUCCESS);
  std::vector<UCHAR> block(1024, 0);
  const Result result =
      rig.Ioctl(device, IOCTL_GET_PIPE_INFO, nullptr, 0, block.data(), static_cast<ULONG>(block.size()));
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  block.resize(result.information);
  rig.Close(device);
  return block;
}

ULONG U32At(const std::vector<UCHAR>& bytes, std::size_t offset) {
  ULONG value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TEST(Arrival, OneInterfaceWithTwoBulkEndpointsGivesTwoPipesInEndpointOrder) {
  for (const bool class_descriptor : {false, true}) {
    SCOPED_TRACE(class_descriptor ? "class descriptor between interface and endpoints" : "plain");
    Rig rig;
    NTSTATUS arrival;
    const int port = rig.Plug(BulkDevice(0x0005, 0x01A5, class_descriptor), &arrival);
    ASSERT_EQ(arrival, STATUS_SUCCESS);
    namespace info = kernova::pipe_info;
    const std::vector<UCHAR> block = PipeInfo(rig, port);
    ASSERT_EQ(block.size(), 56u);
    EXPECT_EQ(block[info::kLength], 56);
    EXPECT_EQ(U32At(block, info::kNumberOfPipes), 2u);
    const std::size_t second = info::kFirstPipe + info::kPipeEntryBytes;
    EXPECT_EQ(block[info::kFirstPipe + info::kEndpointAddress], kBulkIn);
    EXPECT_EQ(block[second + info::kEndpointAddress], kBulkOut);
    EXPECT_EQ(U32At(block, info::kFirstPipe + info::kPipeType), 2u);
    EXPECT_EQ(U32At(block, second + info::kPipeType), 2u);
    EXPECT_EQ(U32At(block, info::kFirstPipe + info::kMaximumTransferSize), 65536u);
    EXPECT_NE(U32At(block, info::kFirstPipe + info::kPipeHandle), 0u);

    // The driver's own records agree.
    DEVICE_OBJECT* top = IoGetAttachedDeviceReference(rig.PhysicalDevice(port));
    const DEVICE_EXTENSION& pdx = *ExtensionOf(top);
    EXPECT_EQ(pdx.PipeCount, 2u);
    EXPECT_EQ(pdx.CurrentConfigIndex, 0u);
    EXPECT_EQ(pdx.CurrentInterfaceIndex, 0u);
    EXPECT_EQ(pdx.PipeTable[0].bRead, 1);
    EXPECT_EQ(pdx.PipeTable[1].bRead, 0);
    EXPECT_STREQ(pdx.PipeTable[1].Tag, "USB_DRV");
    // Idle, only the device's own reference is counted.
    EXPECT_EQ(pdx.PendingIoCount, 1);
    EXPECT_EQ(KeReadStateEvent(const_cast<KEVENT*>(&pdx.StopEvent)), 1);
    ObDereferenceObject(top);
    ExpectCleanShutdown(rig);
  }
}

TEST(Arrival, AnInterfaceWithoutEndpointsHasNoPipeTable) {
  Rig rig;
  auto device = std::make_shared<wdm::SimUsbDevice>(
      wdm::DeviceDescriptorBytes(5, 0x1A5), std::vector<std::vector<UCHAR>>{wdm::ConfigurationBuilder().Interface(0, 0, 0).Build()});
  NTSTATUS arrival;
  const int port = rig.Plug(device, &arrival);
  ASSERT_EQ(arrival, STATUS_SUCCESS);
  DEVICE_OBJECT* top = IoGetAttachedDeviceReference(rig.PhysicalDevice(port));
  EXPECT_EQ(ExtensionOf(top)->PipeCount, 0u);
  EXPECT_EQ(ExtensionOf(top)->PipeTable, nullptr);
  ObDereferenceObject(top);
  ExpectCleanShutdown(rig);
}

TEST(Arrival, DescriptorsThatLieFailTheStartWithoutBeingReadPastTheirEnd) {
  using wdm::ConfigurationBuilder;
  std::vector<UCHAR> longer_than_sent = BulkConfiguration();
  longer_than_sent[2] += 16;  // wTotalLength promises 16 bytes the device never sends
  std::vector<UCHAR> cut_endpoint = BulkConfiguration();
  cut_endpoint.resize(cut_endpoint.size() - 3);  // the last endpoint runs past wTotalLength
  cut_endpoint[2] = static_cast<UCHAR>(cut_endpoint.size());
  std::vector<UCHAR> no_configurations = wdm::DeviceDescriptorBytes(5, 0x1A5, 0);
  const struct {
    const char* name;
    std::vector<UCHAR> device_descriptor;
    std::vector<UCHAR> configuration;
    NTSTATUS expected;
  } kCases[] = {
      {"three endpoints claimed, two there", wdm::DeviceDescriptorBytes(5, 0x1A5),
       ConfigurationBuilder().Interface(0, 0, 3).Endpoint(0x81, 2).Endpoint(0x02, 2).Build(),
       STATUS_INVALID_PARAMETER},
      {"endpoints claimed behind the next interface", wdm::DeviceDescriptorBytes(5, 0x1A5),
       ConfigurationBuilder().Interface(0, 0, 2).Endpoint(0x81, 2).Interface(0, 1, 1).Endpoint(0x02, 2).Build(),
       STATUS_INVALID_PARAMETER},
      {"a descriptor of length 0", wdm::DeviceDescriptorBytes(5, 0x1A5),
       ConfigurationBuilder().Interface(0, 0, 2).Endpoint(0x81, 2).Raw({0, 5, 0x02, 2, 64, 0, 0}).Build(),
       STATUS_INVALID_PARAMETER},
      {"an endpoint cut by wTotalLength", wdm::DeviceDescriptorBytes(5, 0x1A5), cut_endpoint,
       STATUS_INVALID_PARAMETER},
      {"wTotalLength longer than what is sent", wdm::DeviceDescriptorBytes(5, 0x1A5), longer_than_sent,
       STATUS_DEVICE_DATA_ERROR},
      {"two interfaces claimed, one there", wdm::DeviceDescriptorBytes(5, 0x1A5),
       [] {
         std::vector<UCHAR> bytes = BulkConfiguration();
         bytes[4] = 2;
         return bytes;
       }(),
       STATUS_INSUFFICIENT_RESOURCES},
      {"no interfaces", wdm::DeviceDescriptorBytes(5, 0x1A5), ConfigurationBuilder().Build(),
       STATUS_DEVICE_CONFIGURATION_ERROR},
      {"no configurations", no_configurations, BulkConfiguration(), STATUS_DEVICE_CONFIGURATION_ERROR},
      {"a short device descriptor", std::vector<UCHAR>(no_configurations.begin(), no_configurations.begin() + 8),
       BulkConfiguration(), STATUS_DEVICE_DATA_ERROR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    NTSTATUS arrival = STATUS_SUCCESS;
    const int port = rig.Plug(std::make_shared<wdm::SimUsbDevice>(c.device_descriptor, std::vector<std::vector<UCHAR>>{c.configuration}),
                              &arrival);
    EXPECT_EQ(arrival, c.expected);
    // The failed start was followed by the removal: no interface is left.
    EXPECT_EQ(rig.InterfacePath(port), "");
    ExpectCleanShutdown(rig);
  }
}

TEST(Arrival, EveryAllocationThatFailsDuringTheStartIsUnwound) {
  int failures = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    Rig rig;
    NTSTATUS arrival;
    int port;
    bool fired;
    {
      wdm::ScopedAllocationFault fault(nth);
      port = rig.Plug(BulkDevice(), &arrival);
      fired = fault.fired();
    }
    if (!fired) {
      EXPECT_EQ(arrival, STATUS_SUCCESS);
      ExpectCleanShutdown(rig);
      break;
    }
    ++failures;
    EXPECT_FALSE(NT_SUCCESS(arrival));
    EXPECT_EQ(rig.InterfacePath(port), "");
    ExpectCleanShutdown(rig);
  }
  // Interface name, device object, descriptors, requests and their IRPs, the
  // configuration list and the pipe table are all allocations of the start.
  EXPECT_GE(failures, 15);
}

}  // namespace
}  // namespace kernova_testing
